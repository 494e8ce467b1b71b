// The engine's side of its host, for the WebAssembly builds. The same program runs
//  - under Node as a program of its own: UCI on standard input and output (tarvelo-emulated),
//    the end of standard input handed to the engine as on the other systems;
//  - as a Web Worker or a Node worker thread: each message posted to it is an input line, and
//    each output line is posted back as one message (the shape of the common engine packages).
// Bytes reach the engine through tarvelo_input_push (src/platform/wasm/input_source.cpp).
(function () {
  // The workers that the threaded build starts for the search's threads load this file too;
  // they run no UCI loop.
  if (Module["ENVIRONMENT_IS_PTHREAD"] ||
      (typeof ENVIRONMENT_IS_PTHREAD != "undefined" && ENVIRONMENT_IS_PTHREAD)) return;
  var onNode = typeof process == "object" && typeof process.versions == "object" &&
      typeof process.versions.node == "string";
  var nodePort = null;
  if (onNode) {
    var workerThreads = require("worker_threads");
    if (!workerThreads.isMainThread) nodePort = workerThreads.parentPort;
    // The .wasm beside this file, read at once: Node then needs no fetch of a file path.
    if (!Module["wasmBinary"]) Module["wasmBinary"] = require("fs").readFileSync(__filename.replace(/\.js$/, ".wasm"));
  }
  var onStandardStreams = onNode && nodePort === null;
  // A Web Worker started as "tarvelo.js?arguments=bench" runs the program with those
  // command-line arguments (words separated by spaces).
  if (!onNode && typeof location == "object" && typeof URLSearchParams == "function") {
    var words = new URLSearchParams(location.search).get("arguments");
    if (words) Module["arguments"] = words.split(" ");
  }
  var fs = onStandardStreams ? require("fs") : null;

  var send;
  if (onStandardStreams) {
    send = function (line) { fs.writeSync(1, line + "\n"); };
  } else if (nodePort !== null) {
    send = function (line) { nodePort.postMessage(line); };
  } else {
    send = function (line) { postMessage(line); };
  }
  Module["print"] = send;
  Module["printErr"] = onStandardStreams ? function (line) { fs.writeSync(2, line + "\n"); } : send;

  var encoder = new TextEncoder();
  var pending = [];  // byte arrays not yet in the engine's ring
  var pendingOffset = 0;
  var ending = false;
  var endHanded = false;
  var ready = false;
  var inputWaiter = null;

  function wakeInputWaiter() {
    if (inputWaiter === null) return;
    var wakeUp = inputWaiter;
    inputWaiter = null;
    wakeUp();
  }

  // Moves what is pending into the engine's ring, as much as fits; the rest waits for the
  // engine to read (a later turn).
  function pump() {
    if (!ready) return;
    var staging = _tarvelo_input_staging();
    var capacity = _tarvelo_input_capacity();
    var moved = false;
    while (pending.length > 0) {
      var bytes = pending[0];
      var n = Math.min(bytes.length - pendingOffset, capacity);
      HEAPU8.set(bytes.subarray(pendingOffset, pendingOffset + n), staging);
      var taken = _tarvelo_input_push(n);
      if (taken > 0) moved = true;
      pendingOffset += taken;
      if (pendingOffset === bytes.length) {
        pending.shift();
        pendingOffset = 0;
      } else {
        setTimeout(pump, 1);
        break;
      }
    }
    if (pending.length === 0 && ending && !endHanded) {
      endHanded = true;
      _tarvelo_input_end();
      moved = true;
    }
    if (moved) wakeInputWaiter();
  }

  function feed(bytes) {
    if (bytes.length === 0) return;
    pending.push(bytes);
    pump();
  }

  // Asyncify's side of the one-thread build: the engine waits for input, or lets the event
  // loop run for a turn inside a search.
  Module["tarveloWaitForInput"] = function (wakeUp) {
    inputWaiter = wakeUp;
    if (pending.length === 0 && !(ending && !endHanded)) return;
    pump();
  };
  var nextTurn;
  if (typeof setImmediate == "function") {
    nextTurn = setImmediate;
  } else {
    // A message to oneself is a task of its own without the clamping of nested timers.
    var channel = new MessageChannel();
    var turns = [];
    channel.port1.onmessage = function () { turns.shift()(); };
    nextTurn = function (wakeUp) { turns.push(wakeUp); channel.port2.postMessage(0); };
  }
  Module["tarveloNextTurn"] = function (wakeUp) { nextTurn(wakeUp); };

  var previousInitialized = Module["onRuntimeInitialized"];
  Module["onRuntimeInitialized"] = function () {
    ready = true;
    pump();
    if (previousInitialized) previousInitialized();
  };

  if (onStandardStreams) {
    process.stdin.on("data", function (chunk) { feed(new Uint8Array(chunk.buffer, chunk.byteOffset, chunk.length)); });
    process.stdin.on("end", function () { ending = true; pump(); });
  } else {
    var onLine = function (data) { feed(encoder.encode(String(data) + "\n")); };
    if (nodePort !== null) nodePort.on("message", onLine);
    else self.onmessage = function (event) { onLine(event.data); };
  }
})();
