// Tarvelo in a browser: the engine runs in a Web Worker; postMessage("uci") sends a UCI line,
// and each line the engine prints arrives as one "message" event with the line as its data.
// The threaded build (SharedArrayBuffer) needs a cross-origin isolated page (the headers
// Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: require-corp);
// elsewhere the one-thread build runs.

const DIST = new URL("./dist/", import.meta.url);

/** The URL of the engine's script: the threaded build where the page allows it. */
export function engineUrl(options = {}) {
  const threads = options.threads ?? globalThis.crossOriginIsolated === true;
  return new URL(threads ? "tarvelo-threads.js" : "tarvelo.js", options.base ?? DIST);
}

/** Starts the engine in a Web Worker. */
export function startEngine(options = {}) {
  return new Worker(engineUrl(options));
}
