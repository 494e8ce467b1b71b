import type { Worker } from "worker_threads";

export interface EngineOptions {
  /** false: the one-thread build; otherwise the threaded build (Node always has threads). */
  threads?: boolean;
}

/** The folder holding both builds' .js and .wasm files. */
export declare const DIST: string;

/** The path of the engine's script for `new Worker(...)`. */
export declare function enginePath(options?: EngineOptions): string;

/**
 * Starts the engine in a worker thread. `postMessage(line)` sends one UCI line (a string
 * without its newline); each line the engine prints comes as one "message" event (a string).
 * "quit" ends the worker.
 */
export declare function startEngine(options?: EngineOptions): Worker;
