// The position arguments shared by the subcommands.
#include <cstring>
#include <string>

#include "commands.h"
#include "frontend/fen.h"
#include "frontend/settings.h"

namespace tarvelo {

// Turns the subcommands' position arguments into the text of a "position" command and has the
// engine's own handler carry it out on root_position.
bool tool_chess960 = false;

namespace {

// Whether the castling field (the third) of a FEN names rooks by their files.
bool names_castling_files(const char* fen) {
  const char* field = fen;
  for (int blanks = 0; *field != '\0' && blanks < 2; ++field)
    if (*field == ' ') ++blanks;
  // "KQkq" and "-" contain no letter from a to h, so they give false; "HAha" gives true at its
  // first letter.
  for (; *field != '\0' && *field != ' '; ++field)
    if ((*field >= 'A' && *field <= 'H') || (*field >= 'a' && *field <= 'h')) return true;
  return false;
}

}  // namespace

bool tool_set_up_position(int argc, char** argv, bool position_required, const char** fen) {
  int i = 0;
  std::string command;
  *fen = START_FEN;
  if (i < argc && std::strcmp(argv[i], "moves") != 0) {
    if (std::strcmp(argv[i], "startpos") == 0) {
      command = "startpos";
    } else {
      *fen = argv[i];
      command = std::string("fen ") + argv[i];
    }
    ++i;
  } else if (position_required) {
    return false;
  } else {
    command = "startpos";
  }
  if (i < argc) {
    if (std::strcmp(argv[i], "moves") != 0) return false;
    command += " moves";
    for (++i; i < argc; ++i) command += std::string(" ") + argv[i];
  }
  // Set before the handler runs, since it governs how the castling field and moves are read. It is
  // assigned on each call, so one line of a batch doesn't affect the next.
  chess960_enabled = tool_chess960 || names_castling_files(*fen);
  handle_position_command(&root_position, command.c_str());
  return true;
}

}  // namespace tarvelo
