# Builds Tarvelo as WebAssembly with emscripten (Debian's package emscripten), for Node and
# browsers. Two builds from the same sources:
#   cmake -S . -B build-wasm -DCMAKE_TOOLCHAIN_FILE=cmake/wasm.cmake -DTARVELO_TESTS=OFF
#       one thread; runs in any browser and in Node
#   cmake -S . -B build-wasm-threads -DCMAKE_TOOLCHAIN_FILE=cmake/wasm.cmake -DTARVELO_TESTS=OFF \
#         -DTARVELO_WASM_THREADS=ON
#       WebAssembly threads (SharedArrayBuffer): Node, and pages that are cross-origin isolated
# The engine is tarvelo.js with tarvelo.wasm in the one-thread build, tarvelo-threads.js with
# tarvelo-threads.wasm and tarvelo-threads.worker.js in the threaded one; tarvelo-emulated in
# the build directory runs it under Node with UCI on standard input and output.
find_program(TARVELO_EMCC emcc REQUIRED)
get_filename_component(tarvelo_emcc_real "${TARVELO_EMCC}" REALPATH)
get_filename_component(tarvelo_emscripten_root "${tarvelo_emcc_real}" DIRECTORY)
include("${tarvelo_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")

option(TARVELO_WASM_THREADS "WebAssembly threads (needs SharedArrayBuffer)" OFF)
# Node runs the engine and the developers' tool (Debian's Node needs these two settings to run
# emscripten's output).
find_program(TARVELO_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR env NODE_PATH=/usr/share/nodejs ${TARVELO_NODE} --no-experimental-fetch
    CACHE STRING "How the build's programs are run on this machine" FORCE)
# emcc itself runs Node scripts that need Debian's Node modules (acorn) at link time.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
