# Warnings apply to our own targets only; third-party headers come in as SYSTEM.
function(airborne_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  # GCC 12 reports impossible overlaps inside std::string copies at -O3 (a known false positive).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(AIRBORNE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
