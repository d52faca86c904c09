// A static server for build-web/ on the loopback address: `make serve-web`, and the browser
// test's server. Any static web server can host the folder as well; this one only knows the
// types the page needs and never leaves the folder.
//
//   node web/serve.mjs [FOLDER] [PORT]     PORT 0 (the default 8080 if absent) picks a free one
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.png': 'image/png',
};

// `extra`: answers of a test, by path: { '/x.json': { type, body } }; { hold: true } never
// answers (the connection stays open until the server closes).
export function serve(folder, port = 0, host = '127.0.0.1', extra = {}) {
  const root = path.resolve(folder);
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (Object.hasOwn(extra, name)) {
      if (extra[name].hold) return;
      res.writeHead(200, { 'Content-Type': extra[name].type, 'Cache-Control': 'no-cache' }).end(extra[name].body);
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.resolve(root, '.' + name);
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      res.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Content-Length': st.size,
        'Cache-Control': 'no-cache',
      });
      if (req.method === 'HEAD') res.end();
      else fs.createReadStream(file).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const folder = process.argv[2] || 'build-web';
  const port = process.argv[3] === undefined ? 8080 : Number(process.argv[3]);
  if (!fs.existsSync(path.join(folder, 'index.html'))) {
    console.error(`serve: ${folder}/index.html is missing: run make web first`);
    process.exit(2);
  }
  const server = await serve(folder, port);
  console.log(`Troop Dash: http://127.0.0.1:${server.address().port}/  (Ctrl+C stops the server)`);
}
