"use strict";
// Tarvelo under Node: the engine runs in a worker thread; each message posted to it is a UCI
// input line, and each line the engine prints arrives as one "message" event.
//   const { startEngine } = require("tarvelo");
//   const engine = startEngine();
//   engine.on("message", (line) => console.log(line));
//   engine.postMessage("uci");
const path = require("path");
const { Worker } = require("worker_threads");

const DIST = path.join(__dirname, "dist");

// The engine's script: the threaded build unless `threads: false` asks for the one-thread one.
function enginePath(options = {}) {
  return path.join(DIST, options.threads === false ? "tarvelo.js" : "tarvelo-threads.js");
}

function startEngine(options = {}) {
  return new Worker(enginePath(options));
}

module.exports = { DIST, enginePath, startEngine };
