# The browser's steps in node (wasm_step_bench.cpp): built with em++ as the
# web build compiles the modules (-O3 -msimd128) and run by
#   cmake --build build --target wasm_step_bench
# Not part of the default build; absent without em++ or node.
find_program(ZELCA_BENCH_EMXX em++)
find_program(ZELCA_BENCH_NODE node)
if(ZELCA_BENCH_EMXX AND ZELCA_BENCH_NODE)
  file(GLOB zelca_wasm_bench_byte ${PROJECT_SOURCE_DIR}/engine/src/*.cpp)
  list(FILTER zelca_wasm_bench_byte EXCLUDE REGEX "step_(avx2|ssse3)\\.cpp$")
  set(zelca_wasm_bench_core)
  foreach(f universe geometry dispatch stepper start kernel_portable kernel_wasm)
    list(APPEND zelca_wasm_bench_core ${PROJECT_SOURCE_DIR}/engine/src/core/${f}.cpp)
  endforeach()
  file(GLOB zelca_wasm_bench_headers ${PROJECT_SOURCE_DIR}/engine/src/core/*.h ${PROJECT_SOURCE_DIR}/engine/src/*.h)
  set(zelca_wasm_bench_js ${CMAKE_CURRENT_BINARY_DIR}/wasm_step_bench.js)
  add_custom_command(OUTPUT ${zelca_wasm_bench_js}
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
            ${ZELCA_BENCH_EMXX} -O3 -msimd128 -std=c++20 -DZELCA_CORE_WASM=1 -DZELCA_STEP_WASM=1
            -sSINGLE_FILE=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -I${PROJECT_SOURCE_DIR}/engine/include
            ${CMAKE_CURRENT_SOURCE_DIR}/wasm_step_bench.cpp ${zelca_wasm_bench_byte} ${zelca_wasm_bench_core}
            -o ${zelca_wasm_bench_js}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/wasm_step_bench.cpp ${zelca_wasm_bench_byte} ${zelca_wasm_bench_core}
            ${zelca_wasm_bench_headers}
    COMMENT "em++ wasm_step_bench.js" VERBATIM)
  add_custom_target(wasm_step_bench COMMAND ${ZELCA_BENCH_NODE} ${zelca_wasm_bench_js} DEPENDS ${zelca_wasm_bench_js}
    USES_TERMINAL VERBATIM)
endif()
