# Warnings apply to our own targets only; third-party headers come in as SYSTEM.
function(airborne_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  if(AIRBORNE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
