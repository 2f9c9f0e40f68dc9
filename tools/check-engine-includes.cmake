# Fails the build when a file of the engine includes the console or a
# screen: the engine's work and its numbers stand on the model and the
# number formats alone, so that a program without screens can use them.
# Usage: cmake -DENGINE_DIR=<src/engine> -P check-engine-includes.cmake
file(GLOB engine_files "${ENGINE_DIR}/*.h" "${ENGINE_DIR}/*.cpp")
set(bad "")
foreach(f ${engine_files})
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${lines})
    if(line MATCHES "[\"<](\\.\\./)*(console|shell|design|calc|files|report|analysis)/")
      list(APPEND bad "${f}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "The engine may include only the model, the number formats and its own headers:\n  ${text}")
endif()
