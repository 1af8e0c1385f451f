// A static file server for the built site, on 127.0.0.1 only:
//   node web/serve.mjs build-web/site 8080     (port 0: any free port)
// As static hosts do, it sends a file's compressed copy beside it (NAME.br,
// NAME.gz, which the build makes) to a browser that takes that encoding.
// The tests start it in-process with serve(folder, 0, pages, requested):
// `pages` maps a path to HTML served beside the site (a blank page to time
// loads against), and `requested(path)` hears of every request.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.ttf': 'font/ttf',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

// Brotli first, then gzip.
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];

// The encodings an Accept-Encoding header takes (not those with q=0).
function accepted(header = '') {
  return header.split(',').map((item) => item.trim().split(/\s*;\s*/))
      .filter(([, quality]) => !/^q=0(\.0*)?$/.test(quality ?? '')).map(([name]) => name);
}

// The file's bytes, as the best encoding the browser takes that the site has.
async function encoded(file, acceptEncoding) {
  const takes = accepted(acceptEncoding);
  for (const [encoding, suffix] of ENCODINGS.filter(([name]) => takes.includes(name))) {
    try {
      return { body: await readFile(file + suffix), encoding };
    } catch {
      // not compressed in the site: the next encoding, or the file itself
    }
  }
  return { body: await readFile(file) };
}

export function serve(folder, port, pages = {}, requested = () => {}) {
  const root = resolve(folder);
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    requested(path);
    if (path in pages) {
      response.writeHead(200, { 'Content-Type': TYPES['.html'] }).end(pages[path]);
      return;
    }
    const file = normalize(join(root, path.endsWith('/') ? `${path}index.html` : path));
    if (!file.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const { body, encoding } = await encoded(file, request.headers['accept-encoding']);
      response.writeHead(200, {
        'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-cache',
        Vary: 'Accept-Encoding',
        ...(encoding ? { 'Content-Encoding': encoding } : {}),
      });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((done) => server.listen(port, '127.0.0.1', () => done(server)));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder = 'build-web/site', port = '8080'] = process.argv.slice(2);
  const server = await serve(folder, Number(port));
  console.log(`Serving ${folder} on http://127.0.0.1:${server.address().port}/`);
}
