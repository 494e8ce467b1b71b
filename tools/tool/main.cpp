// tarvelo-tool: developers' and testers' commands on the engine's own code.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "frontend/startup.h"

namespace {

// Dispatches the command line to a subcommand through a table that also supplies the usage text.
// main strips a leading --chess960, looks up the name, initializes the engine and runs the handler
// on the remaining arguments.
struct Subcommand {
  const char* name;
  const char* arguments;
  int (*run)(int argc, char** argv);
};

constexpr Subcommand SUBCOMMANDS[] = {
    {"show", "startpos|FEN [moves M1 M2 ...]", tarvelo::tool_show},
    {"perft", "DEPTH [startpos|FEN] [moves M1 M2 ...]", tarvelo::tool_perft},
    {"legal", "[startpos|FEN] [moves M1 M2 ...]  (or --stdin: one position per line)",
     tarvelo::tool_legal},
    {"evalbench", "[PASSES]", tarvelo::tool_evalbench},
    {"bench", "[DEPTH]", tarvelo::tool_bench},
    {"search", "startpos|FEN DEPTH BETA [cut|all|shallow]  (default: shallow below depth 8)",
     tarvelo::tool_search},
};

int usage() {
  std::fputs("usage:\n", stderr);
  for (const Subcommand& c : SUBCOMMANDS)
    std::fprintf(stderr, "  tarvelo-tool %s %s\n", c.name, c.arguments);
  std::fputs("A FEN is one argument (quote it in a shell).\n", stderr);
  std::fputs(
      "tarvelo-tool --chess960 COMMAND ... reads and writes positions and moves as the engine\n"
      "does with UCI_Chess960 on (a FEN whose castling field names files does so anyway).\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The flag must be set before the handler runs. After the shift argv[1] is the subcommand again:
  // "--chess960 perft 5" leaves perft with argc 1 and "5" as argv[0].
  if (argc >= 2 && std::strcmp(argv[1], "--chess960") == 0) {
    tarvelo::tool_chess960 = true;
    --argc;
    ++argv;
  }
  if (argc < 2) return usage();
  for (const Subcommand& c : SUBCOMMANDS) {
    if (std::strcmp(argv[1], c.name) != 0) continue;
    // Start-up waits until a name has matched, so a mistyped command gets the usage text without
    // it.
    tarvelo::initialize_engine();
    int status = c.run(argc - 2, argv + 2);
    // The negative marker is turned into exit status 2 here.
    if (status == tarvelo::TOOL_USAGE) return usage();
    std::fflush(stdout);
    return status;
  }
  return usage();
}
