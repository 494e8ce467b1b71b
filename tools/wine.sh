#!/bin/sh
# Starts a Windows program under Wine's 64-bit loader, or prepares a Wine prefix:
#   tools/wine.sh PROGRAM.exe [ARGS...]
#   tools/wine.sh --prepare        makes $WINEPREFIX ready and leaves its server running; end
#                                  it with `wineserver -k`
# The test command, the release check and build-windows/tarvelo-emulated start Wine this way.
#
# Debian's wine64 loader is linked at 0x7d000000 and comes without Wine's preloader, so
# nothing holds Windows's shared user data page (0x7ffe0000) before the C library's heap is
# placed behind the loader. Linux starts that heap at a random point up to 1 GB above it, and
# about one start in several thousand puts it over that page: Wine then ends at once with
# status 1 and "failed to map the shared user data" (seen in the test command, where a
# Windows step starts Wine some 300 times). Without address randomization the heap begins
# right behind the loader, clear of the page. Where the system refuses that (some container
# sandboxes do), Wine is started as it is.
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"

if [ "${1:-}" = "--prepare" ]; then
  # The prefix is made first. With no display and the Mono and Gecko installers switched
  # off, wineboot asks nothing; the bound turns a hang into a failure. One wineserver then
  # serves every Wine start that follows: the one wineboot started is let run out first (a
  # client that reaches a server as it shuts down fails), and one left over in the prefix is
  # ended before.
  unset DISPLAY WAYLAND_DISPLAY
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
  wineserver -k 2>/dev/null
  timeout 300 "$0" wineboot --init </dev/null >/dev/null 2>&1 || exit 1
  timeout 120 wineserver -w
  wineserver -p || exit 1
  # The first Windows program of a session starts Wine's system processes (services.exe and
  # others), which stay with the shared server and would inherit the output pipe of whatever
  # started them, so that a test runner would wait for that pipe to close: a first program
  # with no pipes starts them.
  timeout 120 "$0" cmd /c exit </dev/null >/dev/null 2>&1
  exit 0
fi

if setarch "$(uname -m)" -R true 2>/dev/null; then
  exec setarch "$(uname -m)" -R "$wine" "$@"
fi
exec "$wine" "$@"
