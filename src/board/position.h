// The position record of one search thread and the per-ply state stack.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/castling.h"
#include "board/packed_score.h"
#include "board/types.h"
#include "platform/lock.h"

namespace tarvelo {

constexpr int STATE_STACK_SIZE = 1024;  // PlyState records per Position
constexpr int KEY_HISTORY_SIZE = 1024;  // keys per Position
// PlyState records a fresh set-up and the start of a search clear: more than a line of the
// search can reach (its height stays below 200), so that no killer of an old line survives.
constexpr int CLEARED_PLY_STATES = 256;
// Search threads at the most, the main thread included; per-thread tables have this many rows.
constexpr int MAX_THREADS = 64;
// The default thread count is the processor count up to this many. Counts up to it search
// with the split limits and rules made for them; larger ones get limits grown to their size.
constexpr int DEFAULT_MAX_THREADS = 8;
// Rows of the per-thread tables that threads have used: at least DEFAULT_MAX_THREADS, raised
// when a search first runs on more threads. A new game clears only these rows, so that the
// rows of threads never started stay untouched (and cost no memory); a row never used holds
// its initial contents.
extern int thread_rows_used;

// Material word: bits 0-7 phase, bits 8-26 material-table index, bit 31 "counts may not fit".
constexpr uint32_t MATERIAL_UNUSUAL = 0x80000000u;
constexpr int material_phase(uint32_t material) { return material & 0xFF; }
constexpr uint32_t material_index(uint32_t material) { return (material >> 8) & 0x7FFFF; }

// Added to the material word for each piece on the board, by piece code.
inline constexpr uint32_t material_weight[16] = {
    0,       0x144000, 0x24001, 0, 0x2401, 0x4801, 0x403, 0x106,
    0,       0xB64000, 0x6C001, 0, 0x9001, 0x12001, 0xC03, 0x206,
};

// Everything that changes from ply to ply. Make copies the first eight fields forward; the
// rest are written by the evaluation and the search for the position they belong to.
struct PlyState {
  uint64_t key;
  uint64_t pawn_key;
  uint32_t material;
  PackedScore psq;
  uint8_t castling;
  uint8_t rule50;
  uint8_t ep_square;
  PieceCode captured;

  Bitboard white_attacks;
  Bitboard black_attacks;
  Bitboard white_xray_blockers;  // single pieces between a White slider and the Black king
  Bitboard black_xray_blockers;  // single pieces between a Black slider and the White king
  int32_t static_eval;           // side to move's view
  int32_t positional_score;      // White's view, final score minus the material value
  Move killer1;
  Move killer2;
  Move move;  // the move that led here; 0 after a null move or a fresh set-up
  uint8_t lazy_count;
  uint8_t saved_material_flags;
  uint8_t material_flags;
  Bitboard white_king_checkers;  // Black pieces attacking the White king
  Bitboard black_king_checkers;  // White pieces attacking the Black king
};

struct SplitPoint;

// One search thread's board. The fields up to `height` form the board part that a split
// copies into a helper's Position; the fields after `nodes` belong to the parallel search.
struct Position {
  PieceCode board[64];
  Bitboard bitboards[16];
  Bitboard occupied;
  Bitboard occupied_files;
  Bitboard occupied_diag_a8h1;
  Bitboard occupied_diag_a1h8;
  uint8_t white_xray_source[64];
  uint8_t black_xray_source[64];
  CastlingRules castling_rules;  // the start squares of the game's castling pieces
  uint8_t side_to_move;  // 1 White, 0 Black
  uint8_t white_king_square;
  uint8_t black_king_square;
  uint8_t height;

  PlyState* state;        // current PlyState
  PlyState* state_stack;  // STATE_STACK_SIZE records, owned for the life of the process
  uint64_t key_history[KEY_HISTORY_SIZE];
  int64_t key_count;
  int64_t thread_index;
  std::atomic<uint64_t> nodes;  // written by the owner, read by the reporting thread
  // The greatest height a move made on this Position reached since the search last cleared
  // it (each iteration): the selective depth. Written by the owner, read by the reports.
  std::atomic<uint8_t> deepest_height;

  std::atomic<uint8_t> stop_flag;
  std::atomic<uint8_t> slot_in_use;
  Lock position_lock;
  int helper_count;
  Position* parent;
  Position* helpers[MAX_THREADS];
  SplitPoint* split_point;
};

// Counts one node; only the owning thread writes, so a relaxed load and store suffice.
inline void count_node(Position* pos) {
  pos->nodes.store(pos->nodes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
// Called by make after the height has grown; one compare on a line the node count has loaded.
inline void note_height(Position* pos) {
  if (pos->height > pos->deepest_height.load(std::memory_order_relaxed))
    pos->deepest_height.store(pos->height, std::memory_order_relaxed);
}
inline bool stop_requested(const Position* pos) {
  return pos->stop_flag.load(std::memory_order_relaxed) != 0;
}

// Allocates the PlyState stack of a zero-initialised Position and points `state` at it.
void position_allocate_stack(Position* pos);

}  // namespace tarvelo
