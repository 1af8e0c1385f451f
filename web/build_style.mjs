// Makes the page's style sheet with the screen's font in it, so that the
// first screen is painted in its font at once, with no request of its own.
//   node web/build_style.mjs STYLE FONT OUTPUT
import { readFileSync, writeFileSync } from 'node:fs';
import { basename } from 'node:path';

const [style, font, output] = process.argv.slice(2);
const inline = `url(data:font/ttf;base64,${readFileSync(font).toString('base64')})`;
const css = readFileSync(style, 'utf8');
if (!css.includes(`url(${basename(font)})`)) throw new Error(`${style} does not use ${basename(font)}`);
writeFileSync(output, css.replace(`url(${basename(font)})`, inline));
