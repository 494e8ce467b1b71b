// The demo page in a real browser (Debian's headless Chromium through playwright-core), against
// both engine builds: the engine answers "uciok" and the bench signature, three moves clicked on
// the board each get a legal reply, and the analysis shows three lines. Screenshots go to
// $SCREENSHOT_DIR (default: a folder under the system's temporary directory).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { Chess } from "chess.js";
import { chromium } from "playwright-core";

import { startServer } from "../demo/server.mjs";
import { SIGNATURE } from "./engine_process.mjs";

const SHOTS = process.env.SCREENSHOT_DIR || path.join(os.tmpdir(), "tarvelo-screenshots");

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], { encoding: "utf8" }).trim();
}

let server;
let context;
let profile;

before(async () => {
  server = await startServer({ port: 0 });
  profile = mkdtempSync(path.join(os.tmpdir(), "tarvelo-chromium-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  context = await chromium.launchPersistentContext(profile, { executablePath: chromiumPath(), headless: true, args,
                                                              viewport: { width: 1200, height: 760 } });
  mkdirSync(SHOTS, { recursive: true });
});

after(async () => {
  await context?.close();
  server?.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

// The centre of a square on the board, seen from White.
async function squareCentre(page, square) {
  const box = await page.locator("cg-board").boundingBox();
  const file = square.charCodeAt(0) - 97;
  const rank = Number(square[1]);
  return { x: box.x + (file + 0.5) * box.width / 8, y: box.y + (8 - rank + 0.5) * box.height / 8 };
}

async function click(page, square) {
  const { x, y } = await squareCentre(page, square);
  await page.mouse.click(x, y);
}

// Waits for `condition` in the page; a failure says what the page and the engine showed.
async function waitInPage(page, condition, argument, what) {
  try {
    await page.waitForFunction(condition, argument, { timeout: 60000 });
  } catch (error) {
    const state = await page.evaluate(() => ({
      moves: document.body.dataset.moves, status: document.getElementById("game-status").textContent,
      engine: (globalThis.engineLog || []).filter((l) => !l.startsWith("option")).slice(-8),
    }));
    throw new Error(`${what}: ${error.message}\n${JSON.stringify(state, null, 1)}`);
  }
}

const movesOf = (page) => page.evaluate(() => (document.body.dataset.moves || "").split(" ").filter(Boolean));

for (const build of ["threads", "single"]) {
  describe(`the demo page with the ${build === "threads" ? "threaded" : "one-thread"} build`, { concurrency: 1 }, () => {
    let page;
    const errors = [];

    before(async () => {
      page = await context.newPage();
      page.on("pageerror", (e) => errors.push(String(e)));
      await page.goto(`http://127.0.0.1:${server.address().port}/?engine=${build}`);
    });
    after(async () => page?.close());

    it("starts the engine", async () => {
      await page.waitForFunction(() => document.body.dataset.engine === "ready", null, { timeout: 60000 });
      assert.match(await page.locator("#engine-status").textContent(), /uciok/);
      assert.equal(await page.evaluate(() => crossOriginIsolated), true);
    });

    it("prints the bench signature in the browser", async () => {
      const file = build === "threads" ? "tarvelo-threads.js" : "tarvelo.js";
      const lines = await page.evaluate((url) => new Promise((resolve) => {
        const worker = new Worker(url);
        const seen = [];
        worker.onmessage = (event) => {
          seen.push(String(event.data));
          if (seen.at(-1).startsWith("nps=")) {
            worker.terminate();
            resolve(seen);
          }
        };
      }), `/dist/${file}?arguments=bench`);
      assert.ok(lines.includes(`nodes=${SIGNATURE}`), lines.slice(-3).join("\n"));
    });

    it("plays three clicked moves and answers each with a legal move", async () => {
      await page.selectOption("#time-control", "1+1");
      await page.click("#new-game");
      const rules = new Chess();
      for (let i = 0; i < 3; ++i) {
        const legal = rules.moves({ verbose: true });
        const move = ["e2e4", "d2d4", "g1f3", "b1c3", "c2c4", "f1c4"].map((lan) => legal.find((m) => m.lan === lan))
          .find(Boolean) ?? legal[0];
        await click(page, move.from);
        await click(page, move.to);
        const count = 2 * i + 2;
        await waitInPage(page, (n) => (document.body.dataset.moves || "").split(" ").filter(Boolean).length >= n,
                         count, `the reply to ${move.lan}`);
        const moves = await movesOf(page);
        assert.equal(moves[2 * i], move.lan, "the clicked move was played");
        rules.reset();
        for (const lan of moves) rules.move({ from: lan.slice(0, 2), to: lan.slice(2, 4), promotion: lan[4] });
      }
      assert.match(await page.locator("#game-status").textContent(), /Tarvelo played/);
      await page.screenshot({ path: path.join(SHOTS, `play-${build}.png`) });
    });

    it("shows three lines in analysis", async () => {
      await page.click("#tab-analyse");
      await page.selectOption("#multipv", "3");
      await waitInPage(page, () => {
        const rows = [...document.querySelectorAll("#lines tbody tr")];
        return rows.length === 3 && rows.every((r) => Number(r.cells[1].textContent) >= 8);
      }, null, "three lines of depth 8");
      const rows = await page.locator("#lines tbody tr").allTextContents();
      assert.equal(rows.length, 3);
      await page.screenshot({ path: path.join(SHOTS, `analysis-${build}.png`) });
      await page.click("#analyse-toggle");
      assert.deepEqual(errors, []);
    });
  });
}
