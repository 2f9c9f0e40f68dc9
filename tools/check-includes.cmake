# Fails the build when a file of a library's folder includes what that
# library may not stand on: the model stands alone, and the number formats
# and the engine need no console and no screen, so that a program without
# screens can use them.
# Usage: cmake -DLIBRARY=model|format|engine -DDIR=<its folder> -P check-includes.cmake
if(LIBRARY STREQUAL "model")
  # A quoted include with a folder in it: anything beside its own headers.
  set(refused "\"[^\"]*[/\\\\][^\"]*\"")
  set(rule "The model may include only its own headers")
else()
  set(refused "[\"<](\\.\\./)*(console|shell|design|calc|files|report|analysis)/")
  if(LIBRARY STREQUAL "engine")
    set(rule "The engine may include only the model, the number formats and its own headers")
  else()
    set(rule "The number formats may include only the model and their own headers")
  endif()
endif()
file(GLOB files "${DIR}/*.h" "${DIR}/*.cpp")
set(bad "")
foreach(f ${files})
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${lines})
    if(line MATCHES "${refused}")
      list(APPEND bad "${f}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "${rule}:\n  ${text}")
endif()
