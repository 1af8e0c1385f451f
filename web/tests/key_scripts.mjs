// The key scripts the web tests share with the README check, the document
// pictures and the fault tests: tests/key_scripts.txt, whose head says how
// they are written. A web case watches the page where the steps leave it, so
// the finish that ends the run is not typed; a whole run is both.
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const FILE = join(resolve(dirname(fileURLToPath(import.meta.url)), '../..'), 'tests/key_scripts.txt');

const unescaped = (text) =>
  text.replace(/\\(r|x[0-9a-fA-F]{2}|.)/g, (_, escape) =>
    escape === 'r' ? '\r' : escape.startsWith('x') && escape.length === 3
      ? String.fromCharCode(parseInt(escape.slice(1), 16)) : escape);

const SCRIPTS = readFileSync(FILE, 'utf8').split('\n')
  .filter((line) => line.trim() !== '' && !line.startsWith('#'))
  .map((line) => {
    const [program, name, steps, finish = ''] = line.split('|').map((field) => field.trim());
    const keys = (field) => [...field.matchAll(/"([^"]*)"/g)].map((m) => unescaped(m[1]));
    return { program, name, steps: keys(steps), finish: keys(finish) };
  });

function script(program, name) {
  const found = SCRIPTS.find((s) => s.program === program && s.name === name);
  if (!found) throw new Error(`tests/key_scripts.txt has no script "${name}" for ${program}`);
  return found;
}

// The steps of the script `name` of `program`.
export function keySteps(program, name) {
  return script(program, name).steps;
}

// The steps and the finish: the whole run.
export function wholeRun(program, name) {
  const { steps, finish } = script(program, name);
  return [...steps, ...finish];
}
