# Checks the instructions that the core's kernel objects hold: each kernel is
# compiled with its own flags and must keep them (a kernel's code merged with
# another's at link time would put vpopcntq where the processor may lack it,
# or leave it out where it was meant to run). Run as
#   cmake -DOBJDUMP=... -DAVX2=obj -DAVX512=obj -DPOPCNT=obj -DLINKED=exe -P kernel_objects.cmake
# and -DNM=nm: each object defines one symbol others can link to, its entry
# (StepBand...); everything else is internal to it. Prints "SKIPPED" when
# there is no objdump or nm.
if(NOT OBJDUMP OR NOT EXISTS "${OBJDUMP}" OR NOT NM OR NOT EXISTS "${NM}")
  message("SKIPPED: no objdump or nm")
  return()
endif()

# The symbols an object defines for other files (global or weak), demangled.
function(expect_only_entry file)
  execute_process(COMMAND "${NM}" -C --defined-only --extern-only "${file}" OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${file}")
  endif()
  string(REPLACE "\n" ";" lines "${text}")
  foreach(line ${lines})
    if(line STREQUAL "" OR line MATCHES "zelca::core::detail::StepBand[A-Za-z0-9]+\\(zelca::core::detail::Band const&\\)$")
      continue()
    endif()
    message(FATAL_ERROR "${file} defines a symbol other files can link to: ${line}")
  endforeach()
endfunction()

function(disassemble file out)
  execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${file}" OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${file}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(expect file what present)
  disassemble("${file}" text)
  string(FIND "${text}" "${what}" at)
  if(present AND at EQUAL -1)
    message(FATAL_ERROR "${file} holds no ${what}")
  elseif(NOT present AND NOT at EQUAL -1)
    message(FATAL_ERROR "${file} holds ${what}, which its flags do not allow")
  endif()
endfunction()

expect("${AVX2}" "zmm" FALSE)
expect("${AVX2}" "vpopcntq" FALSE)
expect("${AVX512}" "vpternlogq" TRUE)
expect("${AVX512}" "vpopcntq" FALSE)
expect("${AVX512}" "vpshldq" FALSE)
expect("${POPCNT}" "vpopcntq" TRUE)
expect("${POPCNT}" "vpshldq" TRUE)
expect_only_entry("${AVX2}")
expect_only_entry("${AVX512}")
expect_only_entry("${POPCNT}")
# The program that links them keeps the counting kernel's own code.
expect("${LINKED}" "vpopcntq" TRUE)
message("kernel objects hold their own instructions")
