#!/usr/bin/env python3
"""Writes the Chess960 start positions as FEN lines, for opening files of match runners
(fastchess -variant fischerandom, cutechess-cli -variant fischerandom) and for tests.

  tools/chess960_positions.py                     all 960, in order of their numbers 0-959
  tools/chess960_positions.py --sample 100 --seed 7   a random sample, in random order
  tools/chess960_positions.py --castling xfen     KQkq instead of the rook files (HAha)

Position n is numbered as usual (518 is the standard start): n mod 4 places the light-square
bishop on b, d, f or h; (n / 4) mod 4 the dark-square bishop on a, c, e or g; (n / 16) mod 6
the queen on a free square; n / 96 the two knights by a fixed table; the rooks and the king
take the last three free squares, the king in the middle.
"""
import argparse
import random
import sys

KNIGHT_PAIRS = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)]


def back_rank(n):
    """The White back rank of position n as eight letters from a to h."""
    rank = [None] * 8
    n, light = divmod(n, 4)
    rank[2 * light + 1] = "B"
    n, dark = divmod(n, 4)
    rank[2 * dark] = "B"
    n, queen = divmod(n, 6)
    free = [f for f in range(8) if rank[f] is None]
    rank[free[queen]] = "Q"
    free = [f for f in range(8) if rank[f] is None]
    for i in KNIGHT_PAIRS[n]:
        rank[free[i]] = "N"
    rest = [f for f in range(8) if rank[f] is None]
    rank[rest[0]], rank[rest[1]], rank[rest[2]] = "R", "K", "R"
    return "".join(rank)


def fen(n, castling):
    white = back_rank(n)
    rooks = [f for f, piece in enumerate(white) if piece == "R"]
    if castling == "xfen":
        field = "KQkq"
    else:
        field = "".join("abcdefgh"[f] for f in (rooks[1], rooks[0]))
        field = field.upper() + field
    return f"{white.lower()}/pppppppp/8/8/8/8/PPPPPPPP/{white} w {field} - 0 1"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sample", type=int, default=0, help="this many positions, drawn at random")
    parser.add_argument("--seed", type=int, default=1, help="seed of the sample")
    parser.add_argument("--castling", choices=["shredder", "xfen"], default="shredder")
    args = parser.parse_args()
    numbers = list(range(960))
    if args.sample:
        if not 0 < args.sample <= 960:
            parser.error("--sample takes 1 to 960")
        numbers = random.Random(args.seed).sample(numbers, args.sample)
    for n in numbers:
        sys.stdout.write(fen(n, args.castling) + "\n")


if __name__ == "__main__":
    main()
