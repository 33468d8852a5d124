# Builds wasm_kernel_check.cpp with the engine's sources for WebAssembly
# SIMD (em++ -msimd128) and runs it in node. Prints "SKIPPED" without em++
# or node. Run as
#   cmake -DEMXX=... -DNODE=... -DSOURCE_DIR=... -DOUT=... -P wasm_kernel.cmake
if(NOT EMXX OR NOT NODE OR NOT EXISTS "${EMXX}" OR NOT EXISTS "${NODE}")
  message("SKIPPED: no em++ or node")
  return()
endif()
file(GLOB byte_engine "${SOURCE_DIR}/engine/src/*.cpp")
list(FILTER byte_engine EXCLUDE REGEX "step_(avx2|ssse3|wasm)\\.cpp$")
set(core "")
foreach(f universe geometry dispatch stepper start kernel_portable kernel_wasm)
  list(APPEND core "${SOURCE_DIR}/engine/src/core/${f}.cpp")
endforeach()
file(MAKE_DIRECTORY "${OUT}")
set(ENV{NODE_PATH} "/usr/share/nodejs")
execute_process(
  COMMAND "${EMXX}" -O2 -msimd128 -std=c++20 -DZELCA_CORE_WASM=1 -sSINGLE_FILE=1 -sENVIRONMENT=node
          -sALLOW_MEMORY_GROWTH=1 -I${SOURCE_DIR}/engine/include -I${SOURCE_DIR}/tests/engine
          ${SOURCE_DIR}/tests/engine/wasm_kernel_check.cpp ${byte_engine} ${core} -o ${OUT}/wasm_kernel_check.js
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "em++ failed:\n${err}")
endif()
execute_process(COMMAND "${NODE}" ${OUT}/wasm_kernel_check.js RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the wasm kernel differs from the reference")
endif()
