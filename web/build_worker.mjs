// Makes the service worker from its template: the list of the site's files
// and a cache name from their digest, so that each build has a cache of its own.
//   node web/build_worker.mjs TEMPLATE OUTPUT SITE_FILE...
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { basename } from 'node:path';

const [template, output, ...files] = process.argv.slice(2);
const sorted = [...files].sort();
const digest = createHash('sha256');
for (const file of sorted) digest.update(readFileSync(file));
const names = sorted.map((file) => basename(file));
writeFileSync(output, readFileSync(template, 'utf8')
    .replace('@BUILD@', `satkit-${digest.digest('hex').slice(0, 16)}`)
    .replace('@FILES@', JSON.stringify(names)));
