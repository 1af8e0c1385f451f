// Copies a script of a package into the site without the comment that names
// its source map, which the site does not carry.
//   node web/build_vendor.mjs SOURCE OUTPUT
import { readFileSync, writeFileSync } from 'node:fs';

const [source, output] = process.argv.slice(2);
writeFileSync(output, readFileSync(source, 'utf8').replace(/\n\/\/# sourceMappingURL=\S+\s*$/, '\n'));
