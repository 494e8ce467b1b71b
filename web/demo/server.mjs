// A small static server for the demo page, on the loopback address only. It sends the headers
// that make the page cross-origin isolated (COOP/COEP), which the threaded engine needs for
// SharedArrayBuffer; --no-isolation leaves them out (the page then runs the one-thread build).
//   node demo/server.mjs [--port N] [--no-isolation]      (port 8032 by default; 0: any free one)
import { createReadStream, statSync } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const WEB = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const MODULES = path.join(WEB, "node_modules");

// URL prefixes and the folders they serve; anything else is not found.
const ROUTES = [
  ["/dist/", path.join(WEB, "dist")],
  ["/demo/", path.join(WEB, "demo")],
  ["/vendor/chessground/", path.join(MODULES, "@lichess-org/chessground/dist")],
  ["/vendor/chessground-assets/", path.join(MODULES, "@lichess-org/chessground/assets")],
  ["/vendor/chess.js/", path.join(MODULES, "chess.js/dist/esm")],
];
const FILES = { "/": path.join(WEB, "demo/index.html"), "/browser.js": path.join(WEB, "browser.js") };

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".map": "application/json",
};

function resolve(urlPath) {
  if (FILES[urlPath]) return FILES[urlPath];
  for (const [prefix, folder] of ROUTES) {
    if (!urlPath.startsWith(prefix)) continue;
    const file = path.resolve(folder, "." + path.posix.normalize("/" + urlPath.slice(prefix.length)));
    return file.startsWith(folder + path.sep) ? file : null;
  }
  return null;
}

export function startServer({ port = 8032, isolation = true } = {}) {
  const server = createServer((request, response) => {
    let urlPath;
    try {
      urlPath = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    } catch {
      urlPath = null;
    }
    const file = urlPath && (request.method === "GET" || request.method === "HEAD") ? resolve(urlPath) : null;
    let size = -1;
    try {
      if (file) {
        const stat = statSync(file);
        if (stat.isFile()) size = stat.size;
      }
    } catch {
      size = -1;
    }
    const headers = { "Cache-Control": "no-cache", "Cross-Origin-Resource-Policy": "same-origin" };
    if (isolation) {
      headers["Cross-Origin-Opener-Policy"] = "same-origin";
      headers["Cross-Origin-Embedder-Policy"] = "require-corp";
    }
    if (size < 0) {
      response.writeHead(404, { ...headers, "Content-Type": "text/plain; charset=utf-8" });
      response.end("not found\n");
      return;
    }
    response.writeHead(200, {
      ...headers,
      "Content-Type": TYPES[path.extname(file)] ?? "application/octet-stream",
      "Content-Length": size,
    });
    if (request.method === "HEAD") response.end();
    else createReadStream(file).pipe(response);
  });
  return new Promise((done, fail) => {
    server.once("error", fail);
    server.listen(port, "127.0.0.1", () => done(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const at = args.indexOf("--port");
  const port = at >= 0 ? Number(args[at + 1]) : 8032;
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error("usage: node demo/server.mjs [--port N] [--no-isolation]");
    process.exit(2);
  }
  const server = await startServer({ port, isolation: !args.includes("--no-isolation") });
  console.log(`Tarvelo demo: http://127.0.0.1:${server.address().port}/`);
}
