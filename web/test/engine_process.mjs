// The engine of a WebAssembly build as a child process under Node (UCI on its standard input
// and output), for the tests.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
// The engine's signature: the node count its "bench" must print.
export const SIGNATURE = readFileSync(path.join(ROOT, "tools/bench_signature"), "utf8").trim();

// The two builds; TARVELO_WASM_BUILDS (directories, separated by ":") overrides them.
export function builds() {
  const dirs = process.env.TARVELO_WASM_BUILDS
    ? process.env.TARVELO_WASM_BUILDS.split(":")
    : [path.join(ROOT, "build-wasm"), path.join(ROOT, "build-wasm-threads")];
  return dirs.map((dir) => {
    // The threaded build's engine is tarvelo-threads.js, the one-thread build's tarvelo.js.
    const script = ["tarvelo-threads.js", "tarvelo.js"].map((f) => path.join(dir, f)).find(existsSync);
    if (!script) throw new Error(`no engine in ${dir}: build it first (see README, "Web")`);
    return { name: path.basename(dir), script };
  });
}

export class Engine {
  constructor(script, args = []) {
    this.child = spawn(process.execPath, ["--no-experimental-fetch", script, ...args], {
      env: { ...process.env, NODE_PATH: "/usr/share/nodejs" },
      stdio: ["pipe", "pipe", "inherit"],
    });
    this.lines = [];
    this.waiters = [];
    let partial = "";
    this.child.stdout.setEncoding("utf8");
    this.child.stdout.on("data", (chunk) => {
      const parts = (partial + chunk).split("\n");
      partial = parts.pop();
      for (const line of parts) this.lines.push(line);
      this.wake();
    });
    this.exited = once(this.child, "exit").then(([code, signal]) => {
      this.exitCode = code;
      this.exitSignal = signal;
      this.wake();
      return code;
    });
    this.exitCode = undefined;
    this.read = 0;  // lines handed out by expect()
  }

  wake() {
    for (const w of this.waiters.splice(0)) w();
  }

  send(text) {
    this.child.stdin.write(text.endsWith("\n") ? text : text + "\n");
  }

  end() {
    this.child.stdin.end();
  }

  // Resolves with the lines up to and including the first one from the last read on that
  // matches `test` (a RegExp or a prefix); rejects after `ms` or when the engine exits first.
  async expect(test, ms = 60000) {
    const matches = typeof test === "string" ? (l) => l.startsWith(test) : (l) => test.test(l);
    const deadline = Date.now() + ms;
    for (;;) {
      for (let i = this.read; i < this.lines.length; ++i) {
        if (matches(this.lines[i])) {
          const got = this.lines.slice(this.read, i + 1);
          this.read = i + 1;
          return got;
        }
      }
      if (this.exitCode !== undefined) throw new Error(`engine exited (${this.exitCode}) before ${test}:\n${this.tail()}`);
      const left = deadline - Date.now();
      if (left <= 0) throw new Error(`no ${test} within ${ms} ms:\n${this.tail()}`);
      await new Promise((resolve) => {
        const timer = setTimeout(resolve, Math.min(left, 1000));
        this.waiters.push(() => { clearTimeout(timer); resolve(); });
      });
    }
  }

  tail() {
    return this.lines.slice(-10).join("\n");
  }

  // Ends the input and waits for the exit status.
  async close() {
    this.end();
    return this.exited;
  }

  kill() {
    if (this.exitCode === undefined) this.child.kill("SIGKILL");
  }
}
