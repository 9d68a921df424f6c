# kivo_check_exports(<library target> <allowed symbol>...)
# Registers the CTest test "<target>_exports": the library's defined dynamic
# symbols must be exactly the names given (no C++ names leak out, none is
# missing). Runs cmake/check-exports.sh on the built file.
include_guard(GLOBAL)

function(kivo_check_exports target)
  if(NOT KIVO_BUILD_TESTS)
    return()
  endif()
  add_test(NAME ${target}_exports
           COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/check-exports.sh
                   $<TARGET_FILE:${target}> ${ARGN})
endfunction()
