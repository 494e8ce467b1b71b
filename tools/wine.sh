#!/bin/sh
# Starts a Windows program under Wine's 64-bit loader:  tools/wine.sh PROGRAM.exe [ARGS...]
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
if setarch "$(uname -m)" -R true 2>/dev/null; then
  exec setarch "$(uname -m)" -R "$wine" "$@"
fi
exec "$wine" "$@"
