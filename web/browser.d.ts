export interface BrowserEngineOptions {
  /** The threaded build; by default where `crossOriginIsolated` is true. */
  threads?: boolean;
  /** The URL of the folder that serves the package's dist/ files (default: beside browser.js). */
  base?: string | URL;
}

/** The URL of the engine's script for `new Worker(...)`. */
export declare function engineUrl(options?: BrowserEngineOptions): URL;

/**
 * Starts the engine in a Web Worker: `postMessage("uci")` sends a UCI line; each line the
 * engine prints is one "message" event whose `data` is the line (a string).
 */
export declare function startEngine(options?: BrowserEngineOptions): Worker;
