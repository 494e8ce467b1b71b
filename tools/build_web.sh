#!/usr/bin/env bash
# Builds the two WebAssembly engines with emscripten (build-wasm/: one thread; build-wasm-threads/:
# WebAssembly threads) and copies their files into the npm package's folder, web/dist/.
#   tools/build_web.sh           JOBS=2 tools/build_web.sh   (parallel compile jobs)
set -euo pipefail

cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
cmake -S . -B build-wasm -DCMAKE_TOOLCHAIN_FILE=cmake/wasm.cmake -DTARVELO_TESTS=OFF >/dev/null
cmake --build build-wasm -j "$jobs"
cmake -S . -B build-wasm-threads -DCMAKE_TOOLCHAIN_FILE=cmake/wasm.cmake -DTARVELO_TESTS=OFF \
  -DTARVELO_WASM_THREADS=ON >/dev/null
cmake --build build-wasm-threads -j "$jobs"
mkdir -p web/dist
cp build-wasm/tarvelo.js build-wasm/tarvelo.wasm \
   build-wasm-threads/tarvelo-threads.js build-wasm-threads/tarvelo-threads.wasm \
   build-wasm-threads/tarvelo-threads.worker.js web/dist/
for build in tarvelo tarvelo-threads; do
  size="$(cat web/dist/"$build".* | gzip -9 | wc -c)"
  echo "web/dist: $build $((size / 1024)) KB gzipped (.js, .wasm$([ "$build" = tarvelo-threads ] && echo ', .worker.js'))"
done
