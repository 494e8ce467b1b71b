// Cross-checks the engine's legal moves against chess.js on positions reached by random play
// from many openings. Run by hand (it needs Node and the arena's copy of chess.js); see
// compare_reference.sh for the defaults.
//
//   node compare_reference.mjs --tool build/tarvelo-tool --arena DIR --openings A.epd B.epd
//        [--games 400] [--plies 200] [--seed 1] [--perft-samples 40] [--perft-depth 3]
//
// Every position of every game is sent to `tarvelo-tool legal --stdin` (as the start FEN and
// the moves played, the way a GUI sends it) and its sorted move list compared with chess.js.
// A sample of positions is also compared by perft divide. Exit status 0 when all agree.
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';

function parseArgs(argv) {
  const o = { games: 400, plies: 200, seed: 1, perftSamples: 40, perftDepth: 3, openings: [] };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const next = () => argv[++i];
    if (a === '--tool') o.tool = next();
    else if (a === '--arena') o.arena = next();
    else if (a === '--games') o.games = Number(next());
    else if (a === '--plies') o.plies = Number(next());
    else if (a === '--seed') o.seed = Number(next());
    else if (a === '--perft-samples') o.perftSamples = Number(next());
    else if (a === '--perft-depth') o.perftDepth = Number(next());
    else if (a === '--openings') while (i + 1 < argv.length && !argv[i + 1].startsWith('--')) o.openings.push(next());
    else throw new Error(`unknown argument ${a}`);
  }
  if (!o.tool || !o.arena || o.openings.length === 0) throw new Error('need --tool, --arena and --openings');
  return o;
}

// A small deterministic generator (mulberry32) so that a failing run can be repeated.
function rng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function readOpenings(files) {
  const lines = [];
  for (const f of files) {
    for (const raw of readFileSync(f, 'utf8').split('\n')) {
      const line = raw.trim();
      if (!line || line.startsWith('#')) continue;
      const fields = line.split(/\s+/).slice(0, 6);
      while (fields.length < 6) fields.push(fields.length === 4 ? '0' : '1');
      lines.push(fields.join(' '));
    }
  }
  return lines;
}

// The engine's answers, one line per position line written.
class LegalServer {
  constructor(tool) {
    this.child = spawn(tool, ['legal', '--stdin'], { stdio: ['pipe', 'pipe', 'inherit'] });
    this.waiting = [];
    this.closed = false;
    createInterface({ input: this.child.stdout }).on('line', (l) => this.waiting.shift()?.resolve(l));
    this.child.on('exit', (code) => {
      this.closed = true;
      for (const w of this.waiting.splice(0)) w.reject(new Error(`tarvelo-tool exited with ${code}`));
    });
  }
  ask(line) {
    if (this.closed) return Promise.reject(new Error('tarvelo-tool has exited'));
    return new Promise((resolve, reject) => {
      this.waiting.push({ resolve, reject });
      this.child.stdin.write(line + '\n');
    });
  }
  close() {
    this.child.stdin.end();
  }
}

// What a position offers, for the coverage figures.
function features(chess, moves) {
  const f = new Set();
  const turn = chess.turn();
  const enemy = turn === 'w' ? 'b' : 'w';
  const [king] = chess.findPiece({ type: 'k', color: turn });
  if (chess.inCheck()) {
    f.add('in check');
    if (chess.attackers(king, enemy).length >= 2) f.add('double check');
  }
  if (moves.some((m) => m.flags.includes('e'))) f.add('en passant');
  if (moves.some((m) => m.promotion)) f.add('promotion');
  if (moves.some((m) => m.promotion && m.flags.includes('c'))) f.add('capture-promotion');
  if (moves.some((m) => m.flags.includes('k') || m.flags.includes('q'))) f.add('castling legal');
  // A right whose path is empty but whose castle is refused: out of or through check.
  const rights = chess.getCastlingRights(turn);
  const rank = turn === 'w' ? '1' : '8';
  const empty = (files) => [...files].every((c) => !chess.get(c + rank));
  const refused =
    (rights.k && empty('fg') && !moves.some((m) => m.flags.includes('k'))) ||
    (rights.q && empty('bcd') && !moves.some((m) => m.flags.includes('q')));
  if (refused) f.add(chess.inCheck() ? 'castling refused: in check' : 'castling refused: path attacked');
  return f;
}

// Prefers the rarer kinds of move now and then, so that games reach them more often.
function pickMove(moves, random) {
  if (random() < 0.35) {
    const special = moves.filter((m) => m.promotion || /[ekq]/.test(m.flags) || m.san.endsWith('+'));
    if (special.length) return special[Math.floor(random() * special.length)];
  }
  return moves[Math.floor(random() * moves.length)];
}

function perftDivide(chess, depth) {
  const counts = new Map();
  for (const m of chess.moves({ verbose: true })) {
    chess.move({ from: m.from, to: m.to, promotion: m.promotion });
    counts.set(m.lan, depth <= 1 ? 1 : chess.perft(depth - 1));
    chess.undo();
  }
  return counts;
}

async function main() {
  const o = parseArgs(process.argv.slice(2));
  const { Chess } = await import(pathToFileURL(join(o.arena, 'node_modules/chess.js/dist/esm/chess.js')).href);
  const openings = readOpenings(o.openings);
  const random = rng(o.seed);
  const server = new LegalServer(o.tool);
  const coverage = new Map();
  let positions = 0;
  let agreed = 0;
  const failures = [];
  const perftPlan = new Set();
  while (perftPlan.size < Math.min(o.perftSamples, o.games)) perftPlan.add(Math.floor(random() * o.games));
  const perftPositions = [];

  for (let game = 0; game < o.games; game++) {
    const start = openings[Math.floor(random() * openings.length)];
    const chess = new Chess(start);
    const played = [];
    // A game picked for perft gives its position at a random ply (or its last one).
    const perftAt = perftPlan.has(game) ? Math.floor(random() * o.plies) : -1;
    let sample = null;
    for (let ply = 0; ply <= o.plies; ply++) {
      const moves = chess.moves({ verbose: true });
      const want = moves.map((m) => m.lan).sort().join(' ');
      const line = played.length ? `${start} moves ${played.join(' ')}` : start;
      const got = await server.ask(line);
      positions++;
      if (got === want) agreed++;
      else if (failures.length < 20) failures.push({ line, fen: chess.fen(), got, want });
      for (const f of features(chess, moves)) coverage.set(f, (coverage.get(f) || 0) + 1);
      if (perftAt >= 0 && ply <= perftAt) sample = { line, start, played: [...played], chess: new Chess(chess.fen()) };
      if (moves.length === 0 || chess.isDraw()) break;
      const m = pickMove(moves, random);
      chess.move({ from: m.from, to: m.to, promotion: m.promotion });
      played.push(m.lan);
    }
    if (sample) perftPositions.push(sample);
  }
  server.close();

  let perftAgreed = 0;
  for (const p of perftPositions) {
    const args = ['perft', String(o.perftDepth), p.start];
    if (p.played.length) args.push('moves', ...p.played);
    const out = execFileSync(o.tool, args, { encoding: 'utf8', maxBuffer: 1 << 24 });
    const ours = new Map();
    for (const l of out.split('\n')) {
      const m = /^(\S+): (\d+)$/.exec(l);
      if (m) ours.set(m[1], Number(m[2]));
    }
    const ref = perftDivide(p.chess, o.perftDepth);
    const same = ours.size === ref.size && [...ref].every(([k, v]) => ours.get(k) === v);
    if (same) perftAgreed++;
    else if (failures.length < 20) failures.push({ line: p.line, perft: o.perftDepth, got: [...ours], want: [...ref] });
  }

  console.log(`legal-move lists: ${agreed} of ${positions} positions agree`);
  console.log(`perft ${o.perftDepth} divide: ${perftAgreed} of ${perftPositions.length} positions agree`);
  console.log('positions with:');
  for (const [k, v] of [...coverage].sort()) console.log(`  ${k}: ${v}`);
  for (const f of failures) console.log('MISMATCH', JSON.stringify(f));
  process.exitCode = agreed === positions && perftAgreed === perftPositions.length ? 0 : 1;
}

main().catch((e) => {
  console.error(e.message);
  process.exitCode = 2;
});
