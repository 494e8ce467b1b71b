// show: every field of a set-up position, its material entry and a fresh evaluation.
#include <cinttypes>
#include <cstdio>

#include "board/packed_score.h"
#include "commands.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "frontend/settings.h"

namespace tarvelo {

namespace {

// Prints a position as name=value lines, in two stages. tool_show first writes what the set-up
// left in the current ply state together with the material figures, then evaluates afresh and
// prints the scores, pawn terms and attack sets. Packed scores appear as an (opening,endgame)
// pair.
void print_pair(const char* name, PackedScore s) {
  std::printf("%s=(%d,%d)\n", name, opening_of(s), endgame_of(s));
}
void print_set(const char* name, Bitboard b) {
  std::printf("%s=0x%016" PRIX64 "\n", name, b);
}

}  // namespace

int tool_show(int argc, char** argv) {
  const char* fen = nullptr;
  if (!tool_set_up_position(argc, argv, true, &fen)) return TOOL_USAGE;
  Position* pos = &root_position;
  PlyState* s = pos->state;

  // This is the FEN before any moves were played, while the lines below describe the position
  // after them.
  std::printf("fen=%s\n", fen);
  std::printf("side=%c\n", pos->side_to_move == WHITE ? 'w' : 'b');
  std::printf("key=0x%016" PRIX64 "\n", s->key);
  std::printf("pawn_key=0x%016" PRIX64 "\n", s->pawn_key);
  std::printf("material=0x%08X\n", s->material);
  print_pair("psq", s->psq);
  // The table is indexed only when the piece counts fit its range. Other material gets its value
  // and flags computed directly, with the scale printed as a fixed 128.
  if (material_counts_fit(pos)) {
    const MaterialEntry& e = material_table[material_index(s->material)];
    std::printf("material_value=%d\nscore_scale=%d\nmaterial_flags=0x%02X\n", e.value,
                e.score_scale, e.flags);
  } else {
    std::printf("material_value=%d\nscore_scale=128\nmaterial_flags=0x%02X\n",
                material_fallback_value(pos), material_fallback_flags(pos));
  }
  std::printf("castling=%d\nep_square=%d\nrule50=%d\n", s->castling, s->ep_square, s->rule50);

  // Set-up evaluated the position already; clearing the cache makes this a fresh evaluation.
  eval_cache_clear();
  // The result is left in the ply state, which s points to, so the fields printed below must be
  // read after this call.
  evaluate(pos, NO_LAZY_LOW, NO_LAZY_HIGH, 0);
  PawnEntry pawns;
  // Fills a local entry, because the pawn terms printed next are not read from the ply state.
  pawn_evaluate(pos, &pawns);
  std::printf("static_eval=%d\npositional_score=%d\n", s->static_eval, s->positional_score);
  print_pair("pawn_score", pawns.score);
  // Only the opening half of each shelter score is shown.
  std::printf("white_shelter=%d\nblack_shelter=%d\n", opening_of(pawns.white_shelter),
              opening_of(pawns.black_shelter));
  std::printf("white_passed_files=0x%02X\nblack_passed_files=0x%02X\n",
              pawns.white_passed_files, pawns.black_passed_files);
  print_set("white_attacks", s->white_attacks);
  print_set("black_attacks", s->black_attacks);
  print_set("white_king_checkers", s->white_king_checkers);
  print_set("black_king_checkers", s->black_king_checkers);
  print_set("white_xray_blockers", s->white_xray_blockers);
  print_set("black_xray_blockers", s->black_xray_blockers);
  return 0;
}

}  // namespace tarvelo
