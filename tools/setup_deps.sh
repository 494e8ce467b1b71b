#!/usr/bin/env bash
# Installs the Debian packages that building Tarvelo needs, when any of them is missing.
#   tools/setup_deps.sh           cmake and g++: enough to build the engine and its tool
#   tools/setup_deps.sh --tests   also GoogleTest, clang and the libFuzzer runtime, the
#                                 Windows and 64-bit ARM cross compilers with GoogleTest's
#                                 sources, Wine and qemu, emscripten, Node, npm and
#                                 Chromium, which the test command (tools/run_tests.sh)
#                                 uses, with everything of --release and the checkers of its
#                                 archives (lintian, icoutils)
#   tools/setup_deps.sh --release what the release command (tools/release.sh) needs: the
#                                 Windows and 64-bit ARM cross compilers, zip
# Runs apt-get directly as root and through sudo otherwise. Prints nothing when everything is
# already there.
set -euo pipefail

tests=false
release=false
case "${1:-}" in
  "") ;;
  --tests) tests=true; release=true ;;
  --release) release=true ;;
  *) echo "usage: tools/setup_deps.sh [--tests | --release]" >&2; exit 2 ;;
esac

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q '^install ok installed$'; }

missing=()
command -v cmake >/dev/null 2>&1 || missing+=(cmake)
command -v g++ >/dev/null 2>&1 || missing+=(g++)
if $tests; then
  [ -e /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
  command -v clang++ >/dev/null 2>&1 || missing+=(clang)
  installed libclang-rt-14-dev || missing+=(libclang-rt-14-dev)
  # The cross builds: mingw-w64 with POSIX threads and Wine for Windows, the aarch64
  # compiler and qemu's user-mode emulator for ARM, GoogleTest compiled from its sources.
  command -v wine >/dev/null 2>&1 || missing+=(wine)
  installed wine64 || missing+=(wine64)
  command -v qemu-aarch64 >/dev/null 2>&1 || missing+=(qemu-user)
  [ -e /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
  # The release step: lintian on the packages, wrestool on the .exe's version resource.
  command -v lintian >/dev/null 2>&1 || missing+=(lintian)
  command -v wrestool >/dev/null 2>&1 || missing+=(icoutils)
  command -v unzip >/dev/null 2>&1 || missing+=(unzip)
  # The WebAssembly builds and their tests: emscripten, Node and npm (the npm packages come
  # from web/package-lock.json), and Chromium for the page.
  command -v emcc >/dev/null 2>&1 || missing+=(emscripten)
  command -v node >/dev/null 2>&1 || missing+=(nodejs)
  command -v npm >/dev/null 2>&1 || missing+=(npm)
  command -v chromium >/dev/null 2>&1 || missing+=(chromium)
fi
if $release; then
  command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || missing+=(g++-mingw-w64-x86-64-posix)
  command -v aarch64-linux-gnu-g++ >/dev/null 2>&1 || missing+=(g++-aarch64-linux-gnu)
  command -v zip >/dev/null 2>&1 || missing+=(zip)
  command -v git >/dev/null 2>&1 || missing+=(git)
fi
[ "${#missing[@]}" -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "tools/setup_deps.sh: missing ${missing[*]}; run it as root or install sudo" >&2
  exit 1
fi
echo "== installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update </dev/null
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}" </dev/null
