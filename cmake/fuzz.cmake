# libFuzzer targets, built natively with clang: the libraries they reach
# are instrumented for coverage, and everything runs under the address and
# undefined-behaviour sanitizers. Any finding aborts, so libFuzzer keeps the
# input that caused it.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR WIN32)
  message(FATAL_ERROR "VMO_FUZZ needs a native clang build (CMAKE_CXX_COMPILER=clang++)")
endif()

set(VMO_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)

# Each library in ARGN gets coverage and the sanitizers.
function(vmo_fuzz_instrument)
  foreach(library ${ARGN})
    target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link ${VMO_FUZZ_SANITIZERS})
  endforeach()
endfunction()

# vmo_fuzz_target(<name> <libraries...>): <name>.cpp as a libFuzzer program.
function(vmo_fuzz_target name)
  add_executable(${name} ${name}.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${VMO_FUZZ_SANITIZERS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()
