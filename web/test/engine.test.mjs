// The WebAssembly builds under Node: the same answers as the native engine, and a search that
// serves its input while it runs. Every test runs against both builds.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { describe, it } from "node:test";
import { Worker } from "node:worker_threads";

import { Engine, ROOT, SIGNATURE, builds } from "./engine_process.mjs";


// The fixed session of the native session test, read from its source so that both keep the
// same data: the steps (the SESSION strings) and the expected lines (the EXPECTED raw string).
function nativeSession() {
  const source = readFileSync(path.join(ROOT, "tests/frontend/uci_session_test.cpp"), "utf8");
  const steps = source.match(/SESSION = \{([\s\S]*?)\n\};/)[1]
    .split("\n").filter((l) => !l.trim().startsWith("//")).join("\n")
    .match(/"((?:[^"\\]|\\.)*)"/g).map((s) => JSON.parse(s));
  const expected = source.match(/EXPECTED = R"\(([\s\S]*?)\)";/)[1];
  return { steps, expected };
}

// The line without the fields that depend on the machine (as the native test drops them).
function withoutTiming(line) {
  for (const field of [" time ", " nps ", " seldepth ", " hashfull "]) {
    const at = line.indexOf(field);
    if (at < 0) continue;
    const end = line.indexOf(" ", at + field.length);
    line = line.slice(0, at) + (end < 0 ? "" : line.slice(end));
  }
  return line;
}

async function withEngine(script, body) {
  const engine = new Engine(script);
  try {
    await engine.expect("Tarvelo UCI chess engine", 30000);
    await body(engine);
    assert.equal(await engine.close(), 0, "exit status at the end of input");
  } finally {
    engine.kill();
  }
}

// The "uci" reply's spin option `name`: { min, max, default }.
async function spinOption(engine, name) {
  engine.send("uci");
  const reply = await engine.expect("uciok");
  const line = reply.find((l) => l.startsWith(`option name ${name} type spin`));
  assert.ok(line, `no spin option ${name}`);
  const field = (word) => Number(line.match(new RegExp(` ${word} (-?\\d+)`))[1]);
  return { min: field("min"), max: field("max"), default: field("default") };
}

const BESTMOVE = /^bestmove [a-h][1-8][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?$/;

for (const build of builds()) {
  describe(build.name, { concurrency: 1 }, () => {
    it("prints the bench signature", async () => {
      const engine = new Engine(build.script, ["bench"]);
      try {
        const lines = await engine.expect("nps=", 300000);
        assert.ok(lines.includes(`nodes=${SIGNATURE}`), lines.slice(-4).join("\n"));
        assert.equal(await engine.exited, 0);
      } finally {
        engine.kill();
      }
    });

    it("runs in a worker thread with one message per line, as the package starts it", async () => {
      const worker = new Worker(build.script);
      const lines = [];
      let wake = () => {};
      worker.on("message", (line) => { lines.push(line); wake(); });
      const exited = new Promise((resolve) => worker.on("exit", resolve));
      const waitFor = async (prefix) => {
        const deadline = Date.now() + 30000;
        while (!lines.some((l) => l.startsWith(prefix))) {
          assert.ok(Date.now() < deadline, `no ${prefix}: ${lines.slice(-3).join(" | ")}`);
          await new Promise((r) => { wake = r; setTimeout(r, 500); });
        }
      };
      try {
        worker.postMessage("uci");
        await waitFor("uciok");
        worker.postMessage("position startpos moves e2e4");
        worker.postMessage("go depth 6");
        await waitFor("bestmove");
        assert.ok(lines.every((l) => typeof l === "string" && !l.includes("\n")), "one line per message");
        worker.postMessage("quit");
        assert.equal(await exited, 0);
      } finally {
        await worker.terminate();
      }
    });

    it("answers the fixed session as the native builds do", async () => {
      const { steps, expected } = nativeSession();
      await withEngine(build.script, async (engine) => {
        let seen = "";
        for (const step of steps) {
          engine.send(step);
          for (const line of await engine.expect("bestmove", 120000)) {
            if (line.startsWith("bestmove") || (line.startsWith("info depth") && line.includes(" pv ")))
              seen += withoutTiming(line) + "\n";
          }
        }
        assert.equal(seen, expected);
      });
    });

    it("answers stop during go infinite within 200 ms, and isready while it searches", async () => {
      await withEngine(build.script, async (engine) => {
        engine.send("position startpos\ngo infinite");
        await engine.expect("info depth 8");
        engine.send("isready");
        await engine.expect("readyok", 1000);
        await new Promise((r) => setTimeout(r, 300));
        const sent = performance.now();
        engine.send("stop");
        const lines = await engine.expect("bestmove", 2000);
        const took = performance.now() - sent;
        assert.match(lines.at(-1), BESTMOVE);
        assert.ok(took < 200, `bestmove ${took.toFixed(0)} ms after stop`);
      });
    });

    it("ponders until ponderhit, and until stop", async () => {
      await withEngine(build.script, async (engine) => {
        engine.send("setoption name Ponder value true");
        engine.send("position startpos moves e2e4 e7e5\ngo ponder wtime 2000 btime 2000");
        await new Promise((r) => setTimeout(r, 1500));  // a search on the clock would have moved
        assert.ok(!engine.lines.some((l) => l.startsWith("bestmove")), "moved while pondering");
        engine.send("ponderhit");
        assert.match((await engine.expect("bestmove", 3000)).at(-1), BESTMOVE);
        engine.send("position startpos moves e2e4 e7e5 g1f3\ngo ponder wtime 2000 btime 2000");
        await new Promise((r) => setTimeout(r, 300));
        engine.send("stop");
        assert.match((await engine.expect("bestmove", 1000)).at(-1), BESTMOVE);
      });
    });

    it("searches three lines with MultiPV 3", async () => {
      await withEngine(build.script, async (engine) => {
        engine.send("setoption name MultiPV value 3\nposition startpos\ngo depth 7");
        const lines = await engine.expect("bestmove");
        const last = new Map();
        for (const l of lines) {
          const m = l.match(/^info depth 7 .*multipv (\d) .* pv (\S+)/);
          if (m) last.set(m[1], m[2]);
        }
        assert.deepEqual([...last.keys()].sort(), ["1", "2", "3"]);
        assert.equal(new Set(last.values()).size, 3, "three different first moves");
        assert.equal(lines.at(-1).split(" ")[1], last.get("1"));
      });
    });

    it("plays at the ends of the UCI_Elo range", async () => {
      await withEngine(build.script, async (engine) => {
        const elo = await spinOption(engine, "UCI_Elo");
        assert.ok(elo.min < elo.max && elo.default === elo.max, JSON.stringify(elo));
        engine.send("setoption name UCI_LimitStrength value true");
        for (const value of [elo.min, elo.max]) {
          engine.send(`setoption name UCI_Elo value ${value}\nucinewgame\nposition startpos\ngo wtime 3000 btime 3000`);
          assert.match((await engine.expect("bestmove", 10000)).at(-1), BESTMOVE);
        }
      });
    });

    it("castles in Chess960 as the king taking its own rook", async () => {
      await withEngine(build.script, async (engine) => {
        const fen = "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1";
        engine.send(`setoption name UCI_Chess960 value true\nposition fen ${fen}\ngo depth 5 searchmoves e1g1`);
        assert.equal((await engine.expect("bestmove")).at(-1).split(" ")[1], "e1g1");
        // After the castling the king stands on g1 and the rook on f1: Black's reply castles
        // the same way, which the old placement would make impossible to read.
        engine.send(`position fen ${fen} moves e1g1 e8g8\ngo depth 5`);
        assert.match((await engine.expect("bestmove")).at(-1), BESTMOVE);
        engine.send(`position fen ${fen} moves e1b1\ngo depth 3 searchmoves e8b8`);
        assert.equal((await engine.expect("bestmove")).at(-1).split(" ")[1], "e8b8");
      });
    });

    it("refuses a Hash that does not fit the memory and keeps its table", async () => {
      await withEngine(build.script, async (engine) => {
        // A small table first, which the search below fills enough to show in "hashfull".
        for (const mb of [4, 16384, 4096]) {
          engine.send(`setoption name Hash value ${mb}\nisready`);
          await engine.expect("readyok", 10000);
        }
        engine.send("position startpos\ngo depth 9");
        const lines = await engine.expect("bestmove", 60000);
        assert.match(lines.at(-1), BESTMOVE);
        assert.ok(lines.some((l) => / hashfull [1-9]\d/.test(l)), "the old 4 MB table is in use");
      });
    });
  });
}
