# Fails the build when a file of the model includes anything of the program
# beside its own folder: the antenna mathematics stands alone, without the
# console, the screens or the files.
# Usage: cmake -DMODEL_DIR=<src/model> -P check-model-includes.cmake
file(GLOB model_files "${MODEL_DIR}/*.h" "${MODEL_DIR}/*.cpp")
set(bad "")
foreach(f ${model_files})
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    if(line MATCHES "\"[^\"]*[/\\\\][^\"]*\"")
      list(APPEND bad "${f}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "The model may include only its own headers:\n  ${text}")
endif()
