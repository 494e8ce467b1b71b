# Compile and link settings of the WebAssembly builds (see cmake/wasm.cmake for the two
# configure commands). Included by CMakeLists.txt when the compiler is emscripten's.
# A search's abort is a C++ exception. Both builds throw it with emscripten's JavaScript-based
# exceptions: emscripten 3.1.6 cannot unwind WebAssembly exceptions with Asyncify (the
# one-thread build), and its thread-enabled runtime does not catch them (the threaded build).
set(tarvelo_wasm_js "${CMAKE_SOURCE_DIR}/src/platform/wasm/engine.pre.js")
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
set(tarvelo_wasm_link
  # The tables built at start-up take about 34 MB, and "Hash" takes what it is set to: the
  # memory grows on demand up to 4 GB, and a table that does not fit is refused (malloc
  # returns null instead of aborting).
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=192MB -sMAXIMUM_MEMORY=4GB -sABORTING_MALLOC=0
  -sTOTAL_STACK=8MB
  # "quit", the end of input and fatal input errors end the program with their status.
  -sEXIT_RUNTIME=1
  -sENVIRONMENT=web,worker,node
  --pre-js ${tarvelo_wasm_js})
if(TARVELO_WASM_THREADS)
  # The engine's UCI loop runs on a thread of its own (PROXY_TO_PTHREAD), so that the thread
  # that loaded the program stays free: it hands the input lines over through shared memory
  # and starts the workers of the search's threads when the engine asks for them.
  set(tarvelo_wasm_compile -pthread)
  # Growing shared memory makes JavaScript re-check its views of it, which only the input
  # and output lines do here.
  list(APPEND tarvelo_wasm_link -pthread -Wno-pthreads-mem-growth -sPROXY_TO_PTHREAD=1
       -sDEFAULT_PTHREAD_STACK_SIZE=4MB -sPTHREAD_POOL_SIZE=0)
else()
  # No JavaScript runs while WebAssembly does, so the search's input poll hands the event loop
  # a turn every few milliseconds through Asyncify, which unwinds and rewinds the stack of the
  # functions on the way to the poll. The unwound frames' locals are kept in a buffer that
  # must hold the deepest search (the default 4 KB overflows near 30 plies and traps).
  set(tarvelo_wasm_compile)
  list(APPEND tarvelo_wasm_link -sASYNCIFY=1 -sASYNCIFY_IMPORTS=[tarvelo_next_turn,tarvelo_wait_for_input]
       -sASYNCIFY_STACK_SIZE=1048576)
endif()
add_compile_options(${tarvelo_wasm_compile})
add_link_options(${tarvelo_wasm_link})
