# Instrumented builds. Each lives in its own build folder (scripts/test-sanitized, scripts/fuzz):
#   QUILLSTEAD_SANITIZE   AddressSanitizer and UndefinedBehaviorSanitizer on every library and test;
#                         the first report ends the process.
#   QUILLSTEAD_LIBFUZZER  clang's libFuzzer drives the targets in tests/fuzz (implies the sanitizers);
#                         without it those targets link the deterministic driver in tests/fuzz.
if(QUILLSTEAD_LIBFUZZER)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
  check_cxx_source_compiles(
    "#include <cstddef>
     #include <cstdint>
     extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }"
    QUILLSTEAD_HAVE_LIBFUZZER)
  unset(CMAKE_REQUIRED_FLAGS)
  if(NOT QUILLSTEAD_HAVE_LIBFUZZER)
    message(FATAL_ERROR "QUILLSTEAD_LIBFUZZER needs a compiler with -fsanitize=fuzzer (clang and libclang-rt-14-dev)")
  endif()
  set(QUILLSTEAD_SANITIZE ON CACHE BOOL "" FORCE)
  # Coverage feedback from the code under test; the engine's main is linked into the targets only.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(QUILLSTEAD_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  # Line tables are all a report needs; full debug information made the folder larger than CI's disk.
  add_compile_options(-g1)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang 14 cannot emit the function-type check's prologue data for split coroutine functions
    # ("Cannot represent a difference across sections").
    add_compile_options(-fno-sanitize=function)
  endif()
endif()
