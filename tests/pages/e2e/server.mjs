// Serves the built pages (out/) over HTTP the way the desktop shell does: routes "/", "/capture" and
// "/floating", the not-found page for anything else, and HTML sent under a content security policy
// that only lets script files run and gives each inline style element a fresh nonce.
import { randomBytes } from "node:crypto";
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import { extname, join, normalize, resolve } from "node:path";

const repo = resolve(import.meta.dirname, "../../..");
export const outDir = join(repo, "out");
const fixtures = join(import.meta.dirname, "fixtures");

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".woff2": "font/woff2",
  ".ico": "image/x-icon",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".json": "application/json",
  ".wasm": "application/wasm",
};

function policy(nonce) {
  return [
    "default-src 'self'",
    "img-src 'self' data:",
    `style-src 'self' 'unsafe-inline' 'nonce-${nonce}'`,
    "script-src 'self'",
    "object-src 'none'",
    "base-uri 'self'",
    "frame-src 'none'",
  ].join("; ");
}

function routeFile(pathname) {
  if (pathname === "/" || pathname === "/index.html") return join(outDir, "index.html");
  const route = pathname.replace(/\/$/, "");
  if (route === "/capture" || route === "/floating") return join(outDir, route, "index.html");
  if (pathname.startsWith("/__e2e/")) return join(fixtures, normalize(pathname.slice("/__e2e/".length)));
  return join(outDir, normalize(pathname));
}

/** Starts the server on a free loopback port; resolves to { url, close }. */
export function startServer() {
  const server = createServer(async (req, res) => {
    const { pathname } = new URL(req.url ?? "/", "http://localhost");
    const file = routeFile(decodeURIComponent(pathname));
    const inside = file.startsWith(outDir + "/") || file.startsWith(fixtures + "/");
    let body;
    let status = 200;
    try {
      if (!inside) throw new Error("outside");
      body = await readFile(file);
    } catch {
      status = 404;
      body = await readFile(join(outDir, "404.html"));
    }
    const type = status === 404 ? types[".html"] : (types[extname(file)] ?? "application/octet-stream");
    const headers = { "content-type": type, "cache-control": "no-store" };
    if (type === types[".html"] && !file.startsWith(fixtures)) {
      const nonce = randomBytes(16).toString("base64");
      body = Buffer.from(body.toString("utf8").replaceAll("<style>", `<style nonce="${nonce}">`));
      headers["content-security-policy"] = policy(nonce);
    }
    res.writeHead(status, headers);
    res.end(body);
  });
  return new Promise((resolveStart) => {
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      resolveStart({
        url: `http://127.0.0.1:${port}`,
        close: () => new Promise((done) => server.close(() => done())),
      });
    });
  });
}
