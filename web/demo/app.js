// The demo page: play Tarvelo at a chosen strength with a clock, or analyse with several
// lines. The board is chessground, the rules chess.js; the engine runs in a Web Worker and
// speaks UCI through postMessage (one message per line each way).
import { Chessground } from "/vendor/chessground/chessground.js";
import { Chess } from "/vendor/chess.js/chess.js";
import { startEngine } from "/browser.js";

const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);
// ?engine=threads or ?engine=single picks a build; by default the threaded one where the page
// is cross-origin isolated.
const useThreads = params.has("engine") ? params.get("engine") === "threads" : globalThis.crossOriginIsolated === true;
const threadCount = useThreads ? Math.max(1, Math.min(navigator.hardwareConcurrency || 2, 4)) : 1;

// ---- the engine ----------------------------------------------------------------------------
const engine = {
  worker: startEngine({ threads: useThreads }),
  name: "Tarvelo",
  elo: null,  // { min, max } from the "uci" reply
  ready: false,
  searching: false,
  current: null,  // { onBest, onInfo } of the running search; null once it is no longer wanted
  pending: null,  // the search to start once the running one has answered "stop"
};

function send(line) {
  engine.worker.postMessage(line);
}

function setEngineStatus(text) {
  $("engine-status").textContent = text;
}

// The last lines the engine printed, for a look from the browser's console.
const engineLog = (globalThis.engineLog = []);
engine.worker.onmessage = (event) => {
  const line = String(event.data);
  engineLog.push(line);
  if (engineLog.length > 200) engineLog.shift();
  handleLine(line);
};
engine.worker.onerror = (event) => setEngineStatus(`The engine failed to start: ${event.message || "error"}`);

function handleLine(line) {
  if (line.startsWith("id name ")) {
    engine.name = line.slice(8);
  } else if (line.startsWith("option name UCI_Elo ")) {
    const min = Number(line.match(/ min (\d+)/)[1]);
    const max = Number(line.match(/ max (\d+)/)[1]);
    engine.elo = { min, max };
    fillStrengths(min, max);
  } else if (line === "uciok") {
    setEngineStatus(`${engine.name}: uciok, ${useThreads ? `threaded build, ${threadCount} threads` : "one-thread build"}`);
    document.body.dataset.engine = "uciok";
    send(`setoption name Threads value ${threadCount}`);
    send("isready");
  } else if (line === "readyok" && !engine.ready) {
    engine.ready = true;
    document.body.dataset.engine = "ready";
    newGame();
  } else if (line.startsWith("info ") && line.includes(" pv ")) {
    if (engine.current && engine.current.onInfo) engine.current.onInfo(parseInfo(line));
  } else if (line.startsWith("bestmove")) {
    const done = engine.current;
    engine.current = null;
    engine.searching = false;
    if (engine.pending) {
      const next = engine.pending;
      engine.pending = null;
      runSearch(next);
    } else if (done && done.onBest) {
      done.onBest(line.split(" ")[1]);
    }
  }
}

function runSearch(search) {
  for (const command of search.commands) send(command);
  engine.searching = true;
  engine.current = search;
}

// Starts a search; a running one is stopped first and its answer dropped.
function search(commands, onBest, onInfo) {
  const next = { commands, onBest, onInfo };
  if (engine.searching) {
    if (!engine.pending) send("stop");
    engine.current = null;
    engine.pending = next;
  } else {
    runSearch(next);
  }
}

function stopSearch() {
  engine.pending = null;
  if (engine.searching) {
    engine.current = null;
    send("stop");
  }
}

function parseInfo(line) {
  const words = line.split(" ");
  const info = { multipv: 1 };
  for (let i = 1; i < words.length; ++i) {
    const w = words[i];
    if (w === "pv") {
      info.pv = words.slice(i + 1);
      break;
    }
    if (w === "score") {
      info.scoreKind = words[++i];
      info.score = Number(words[++i]);
      if (words[i + 1] === "lowerbound" || words[i + 1] === "upperbound") info.bound = words[++i];
    } else if (["depth", "seldepth", "multipv", "nodes", "nps", "hashfull", "time"].includes(w)) {
      info[w] = Number(words[++i]);
    }
  }
  return info;
}

function fillStrengths(min, max) {
  const select = $("strength");
  for (let elo = min; elo < max; elo += 100) select.add(new Option(`Elo ${elo}`, String(elo)));
  select.add(new Option(`Elo ${max}`, String(max)));
  select.value = "full";
}

// ---- the game ------------------------------------------------------------------------------
const game = new Chess();
let mode = "play";
let human = "white";
let over = true;
const clock = { white: 0, black: 0, increment: 0, running: null, since: 0 };

const ground = Chessground($("board"), {
  orientation: "white",
  movable: { free: false, showDests: true, events: { after: onBoardMove } },
  premovable: { enabled: false },
  highlight: { lastMove: true, check: true },
  animation: { enabled: true, duration: 150 },
});

function colorToMove() {
  return game.turn() === "w" ? "white" : "black";
}

function legalDests() {
  const dests = new Map();
  for (const m of game.moves({ verbose: true })) {
    if (!dests.has(m.from)) dests.set(m.from, []);
    dests.get(m.from).push(m.to);
  }
  return dests;
}

// Puts the board in step with the game; `movers` is who may move now ("white", "black",
// "both" or undefined for nobody).
function showPosition(movers) {
  const history = game.history({ verbose: true });
  const last = history.at(-1);
  ground.set({
    fen: game.fen(),
    turnColor: colorToMove(),
    check: game.inCheck() ? colorToMove() : false,
    lastMove: last ? [last.from, last.to] : undefined,
    movable: { color: movers, dests: movers ? legalDests() : new Map() },
  });
  const list = $("moves");
  list.replaceChildren();
  for (let i = 0; i < history.length; i += 2) {
    const item = document.createElement("li");
    item.textContent = history[i].san + (history[i + 1] ? ` ${history[i + 1].san}` : "");
    list.append(item);
  }
  document.body.dataset.moves = history.map((m) => m.lan).join(" ");
  document.body.dataset.fen = game.fen();
}

function announce(text) {
  $("game-status").textContent = text;
}

// The end of the game, if it has come: announced, the clocks stopped, the board frozen.
function checkEnd() {
  let result = null;
  const mover = colorToMove() === "white" ? "White" : "Black";
  const other = mover === "White" ? "Black" : "White";
  if (game.isCheckmate()) result = `Checkmate: ${other} wins.`;
  else if (game.isStalemate()) result = "Stalemate: a draw.";
  else if (game.isInsufficientMaterial()) result = "Draw: neither side can mate.";
  else if (game.isThreefoldRepetition()) result = "Draw by threefold repetition.";
  else if (game.isDrawByFiftyMoves()) result = "Draw by the fifty-move rule.";
  if (!result) return false;
  endGame(result);
  return true;
}

function endGame(text) {
  over = true;
  clock.running = null;
  stopSearch();
  announce(text);
  showPosition(undefined);
  showClocks();
  document.body.dataset.over = "true";
}

function onBoardMove(from, to) {
  const promotion = $("promotion").value;
  let move;
  try {
    move = game.move({ from, to, promotion });
  } catch {
    showPosition(mode === "play" ? human : "both");  // not legal: put the piece back
    return;
  }
  if (mode === "analyse") {
    showPosition("both");
    if (!checkEndOfAnalysis()) restartAnalysis();
    return;
  }
  passClock(move.color === "w" ? "white" : "black");
  showPosition(undefined);
  if (!checkEnd()) engineMove();
}

function engineMove() {
  const moves = game.history({ verbose: true }).map((m) => m.lan).join(" ");
  const position = moves ? `position startpos moves ${moves}` : "position startpos";
  const go = `go wtime ${Math.max(1, Math.round(clock.white))} btime ${Math.max(1, Math.round(clock.black))}` +
             ` winc ${clock.increment} binc ${clock.increment}`;
  announce("Tarvelo is thinking…");
  search([position, go], (best) => {
    if (over || mode !== "play") return;
    const move = game.move({ from: best.slice(0, 2), to: best.slice(2, 4), promotion: best[4] });
    passClock(move.color === "w" ? "white" : "black");
    showPosition(human);
    announce(`Tarvelo played ${move.san}.`);
    checkEnd();
  });
}

function applyStrength() {
  const value = $("strength").value;
  if (value === "full") {
    send("setoption name UCI_LimitStrength value false");
  } else {
    send("setoption name UCI_LimitStrength value true");
    send(`setoption name UCI_Elo value ${value}`);
  }
}

function newGame() {
  if (!engine.ready) return;
  stopSearch();
  mode = "play";
  human = $("side").value;
  const [minutes, seconds] = $("time-control").value.split("+").map(Number);
  clock.white = clock.black = minutes * 60000;
  clock.increment = seconds * 1000;
  clock.running = "white";
  clock.since = performance.now();
  game.reset();
  over = false;
  delete document.body.dataset.over;
  send("ucinewgame");
  applyStrength();
  ground.set({ orientation: human });
  announce(human === "white" ? "Your move." : "");
  showPosition(human === "white" ? human : undefined);
  showClocks();
  if (human !== "white") engineMove();
}

// ---- the clocks ----------------------------------------------------------------------------
function passClock(mover) {
  tick();
  clock[mover] += clock.increment;
  clock.running = mover === "white" ? "black" : "white";
  showClocks();
}

function tick() {
  const now = performance.now();
  if (clock.running) clock[clock.running] -= now - clock.since;
  clock.since = now;
}

function formatTime(ms) {
  const total = Math.max(0, ms);
  const minutes = Math.floor(total / 60000);
  const seconds = Math.floor((total % 60000) / 1000);
  const tenths = Math.floor((total % 1000) / 100);
  return total < 10000 ? `${minutes}:${String(seconds).padStart(2, "0")}.${tenths}` : `${minutes}:${String(seconds).padStart(2, "0")}`;
}

function showClocks() {
  const top = human === "white" ? "black" : "white";
  const bottom = human;
  for (const [id, color] of [["clock-top", top], ["clock-bottom", bottom]]) {
    const box = $(id);
    box.querySelector(".name").textContent = `${color === human ? "You" : "Tarvelo"} (${color})`;
    box.querySelector(".time").textContent = mode === "play" ? formatTime(clock[color]) : "–";
    box.classList.toggle("running", mode === "play" && clock.running === color);
  }
}

setInterval(() => {
  if (mode !== "play" || over || !clock.running) return;
  tick();
  if (clock[clock.running] <= 0) {
    const loser = clock.running;
    clock[loser] = 0;
    const who = loser === human ? "You lose" : "Tarvelo loses";
    endGame(`${who} on time: ${loser === "white" ? "Black" : "White"} wins.`);
    return;
  }
  showClocks();
}, 100);

// ---- analysis ------------------------------------------------------------------------------
let analysing = false;
const lines = new Map();

function checkEndOfAnalysis() {
  if (!game.isGameOver()) return false;
  stopSearch();
  announce(game.isCheckmate() ? "Checkmate." : "The game is drawn.");
  return true;
}

function restartAnalysis() {
  lines.clear();
  renderLines();
  if (!analysing || game.isGameOver()) return;
  announce("");
  search(["setoption name UCI_LimitStrength value false", `setoption name MultiPV value ${$("multipv").value}`,
          `position fen ${game.fen()}`, "go infinite"], null, (info) => {
    lines.set(info.multipv, info);
    renderLines();
  });
}

// Scores from White's point of view, as people read them.
function formatScore(info) {
  const sign = game.turn() === "w" ? 1 : -1;
  const bound = info.bound === "lowerbound" ? " ≥" : info.bound === "upperbound" ? " ≤" : "";
  if (info.scoreKind === "mate") return `${bound}#${sign * info.score}`;
  const pawns = (sign * info.score) / 100;
  return `${bound}${pawns > 0 ? "+" : ""}${pawns.toFixed(2)}`;
}

function pvInSan(pv) {
  const board = new Chess(game.fen());
  const san = [];
  for (const uci of pv.slice(0, 14)) {
    try {
      san.push(board.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] }).san);
    } catch {
      break;
    }
  }
  return san.join(" ");
}

function renderLines() {
  const body = $("lines").tBodies[0];
  body.replaceChildren();
  for (const key of [...lines.keys()].sort((a, b) => a - b)) {
    const info = lines.get(key);
    const row = body.insertRow();
    const cells = [key, info.depth, info.seldepth ?? "", formatScore(info), info.nps !== undefined ? Math.round(info.nps / 1000) : "",
                   info.hashfull !== undefined ? `${(info.hashfull / 10).toFixed(1)}%` : "", pvInSan(info.pv)];
    cells.forEach((text, i) => {
      const cell = row.insertCell();
      cell.textContent = String(text);
      if (i === cells.length - 1) cell.className = "pv";
    });
  }
}

function setAnalysing(on) {
  analysing = on;
  $("analyse-toggle").textContent = on ? "Stop" : "Start";
  if (on) restartAnalysis();
  else stopSearch();
}

function selectTab(name) {
  $("tab-play").setAttribute("aria-selected", String(name === "play"));
  $("tab-analyse").setAttribute("aria-selected", String(name === "analyse"));
  $("play-panel").hidden = name !== "play";
  $("analyse-panel").hidden = name !== "analyse";
  if (name === "analyse") {
    stopSearch();
    mode = "analyse";
    over = true;
    clock.running = null;
    announce("");
    showClocks();
    showPosition("both");
    setAnalysing(true);
  } else {
    setAnalysing(false);
    newGame();
  }
}

$("tab-play").addEventListener("click", () => selectTab("play"));
$("tab-analyse").addEventListener("click", () => selectTab("analyse"));
$("new-game").addEventListener("click", newGame);
$("side").addEventListener("change", newGame);
$("analyse-toggle").addEventListener("click", () => setAnalysing(!analysing));
$("analyse-reset").addEventListener("click", () => {
  game.reset();
  showPosition("both");
  restartAnalysis();
});
$("multipv").addEventListener("change", restartAnalysis);

send("uci");
