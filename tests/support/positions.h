// Positions that several tests use, under names that say what they are (the start position is
// START_FEN of frontend/fen.h).
#pragma once

namespace tarvelo {

// Both sides castle either way, with pins, en-passant chances and promotions near: the
// middlegame every move generator is checked on.
inline constexpr const char* KIWIPETE_FEN =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// A rook-and-pawns endgame full of checks, discovered checks and en passant.
inline constexpr const char* ROOK_PAWN_ENDGAME_FEN = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
// White in check, pawns about to promote on both sides, Black still able to castle.
inline constexpr const char* PROMOTIONS_IN_CHECK_FEN =
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
// A pawn on d7 that can promote by capturing, a knight forking from f2, castling still open.
inline constexpr const char* PROMOTION_BY_CAPTURE_FEN =
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
// Black in check from the bishop on b5 in an open game.
inline constexpr const char* BLACK_IN_CHECK_FEN =
    "rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3";
// Fool's mate: White is mated.
inline constexpr const char* FOOLS_MATE_FEN =
    "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";
// A quiet middlegame of the Italian game with both sides castled and every piece out.
inline constexpr const char* ITALIAN_MIDDLEGAME_FEN =
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
// White's king and rooks on their squares with both castlings, against a bare king.
inline constexpr const char* WHITE_CASTLES_FEN = "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1";
// The two kings alone on their squares.
inline constexpr const char* BARE_KINGS_FEN = "4k3/8/8/8/8/8/8/4K3 w - - 0 1";
// The kings and one white piece or pawn.
inline constexpr const char* LONE_QUEEN_FEN = "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1";
inline constexpr const char* LONE_PAWN_FEN = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
// Endgames the evaluation knows: king and pawn against king with the kings in opposition,
// bishop and knight against king, and a rook pawn whose bishop cannot reach the corner.
inline constexpr const char* KING_PAWN_OPPOSITION_FEN = "8/4k3/8/4K3/4P3/8/8/8 b - - 0 1";
inline constexpr const char* BISHOP_KNIGHT_MATE_FEN = "8/8/8/3k4/8/5K2/8/5BN1 w - - 0 1";
inline constexpr const char* WRONG_ROOK_PAWN_BISHOP_FEN = "6k1/8/8/8/7P/8/8/4KB2 w - - 0 1";

}  // namespace tarvelo
