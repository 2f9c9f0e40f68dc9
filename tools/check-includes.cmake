# Fails the build when a file of a folder (its subfolders too) includes a
# header of the program that the folder's library may not stand on. Each
# folder names what it may include; anything else is refused with the
# folder's rule:
#   model    its own headers only, by plain file name
#   format   the model and its own headers
#   engine   the model, the number formats and its own headers
#   console  the number formats and its own headers
#   screens  (design, calc, files, report, analysis) the console, the number
#            formats, the model, the public headers of the screen folders
#            they hand over to, and their own; analysis also the engine
#   shell    every library and every screen folder's public headers
#   analyse  the engine, the number formats and the model, and the band
#            picture's drawing on the console: no screen that asks anything;
#            torva-design's files (design_*) and the command-line reader
#            that both commands share (command_line.*) the number formats,
#            the model and the reader only: no engine either
# A screen folder's public headers are the ones other folders call it by:
# its screens.h (and design's guards and gain-table messages); the rest of
# a screen folder is its own.
# Every folder but the model may include the generated "version.h".
# Usage: cmake -DLIBRARY=<folder> -DDIR=<its folder> -P check-includes.cmake

set(program_folders model format engine console design calc files report analysis shell analyse)
list(JOIN program_folders "|" folders_re)

set(design_public "design/screens\\.h$" "design/guard\\.h$" "design/gain\\.h$")
set(screens_public ${design_public} "calc/screens\\.h$" "files/screens\\.h$" "report/screens\\.h$"
    "analysis/screens\\.h$")
set(screen_base "console/" "format/" "model/" "version\\.h$")

if(LIBRARY STREQUAL "model")
  set(allowed "[^/\\\\]+$")
  set(rule "The model may include only its own headers, by plain file name")
elseif(LIBRARY STREQUAL "format")
  set(allowed "model/" "format/")
  set(rule "The number formats may include only the model and their own headers")
elseif(LIBRARY STREQUAL "engine")
  set(allowed "model/" "format/" "engine/" "version\\.h$")
  set(rule "The engine may include only the model, the number formats and its own headers")
elseif(LIBRARY STREQUAL "console")
  set(allowed "format/" "console/")
  set(rule "The console may include only the number formats and its own headers")
elseif(LIBRARY STREQUAL "design")
  set(allowed ${screen_base} "design/")
  set(rule "Parameter entry may include only the console, the number formats, the model and its own headers")
elseif(LIBRARY STREQUAL "calc")
  set(allowed ${screen_base} ${design_public} "calc/")
  string(CONCAT rule "The calculation screens may include only the console, the number formats, the model, "
           "design/screens.h, design/guard.h, design/gain.h and their own headers")
elseif(LIBRARY STREQUAL "files")
  set(allowed ${screen_base} ${design_public} "files/")
  string(CONCAT rule "The file screens may include only the console, the number formats, the model, "
           "design/screens.h, design/guard.h, design/gain.h and their own headers")
elseif(LIBRARY STREQUAL "report")
  set(allowed ${screen_base} ${design_public} "analysis/screens\\.h$" "report/")
  string(CONCAT rule "The report screens may include only the console, the number formats, the model, "
           "design/screens.h, design/guard.h, design/gain.h, analysis/screens.h and their own headers")
elseif(LIBRARY STREQUAL "analysis")
  set(allowed ${screen_base} ${design_public} "engine/" "analysis/")
  string(CONCAT rule "The analysis screens may include only the console, the number formats, the model, the engine, "
           "design/screens.h, design/guard.h, design/gain.h and their own headers")
elseif(LIBRARY STREQUAL "shell")
  set(allowed ${screen_base} "engine/" ${screens_public} "shell/")
  string(CONCAT rule "The shell may include only the libraries, the screen folders' screens.h "
           "(and design's guard.h and gain.h) and its own headers")
elseif(LIBRARY STREQUAL "analyse")
  set(allowed "model/" "format/" "engine/" "analyse/" "console/screen\\.h$" "console/backend_script\\.h$"
      "console/picture\\.h$" "analysis/band_drawing\\.h$" "version\\.h$")
  string(CONCAT rule "torva-analyse may include only the engine, the number formats, the model, its own headers "
           "and the drawing of the band picture (console/screen.h, console/backend_script.h, console/picture.h, "
           "analysis/band_drawing.h): no screen that asks anything")
else()
  message(FATAL_ERROR "check-includes: no rule for the folder '${LIBRARY}'")
endif()
list(JOIN allowed "|" allowed_re)
# torva-design stands on the model and the number formats alone.
set(narrow_re "^(model/|format/|analyse/command_line\\.h$|version\\.h$)")
set(narrow_rule "torva-design and the command-line reader may include only the model, the number formats, analyse/command_line.h and version.h")

file(GLOB_RECURSE files "${DIR}/*.h" "${DIR}/*.cpp")
set(bad "")
foreach(f ${files})
  get_filename_component(fname "${f}" NAME)
  set(narrow FALSE)
  if(LIBRARY STREQUAL "analyse" AND fname MATCHES "^(design_|command_line)")
    set(narrow TRUE)
  endif()
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${lines})
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
      set(header "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<((${folders_re})/[^>]*)>")
      # A header of the program written as a system one.
      set(header "${CMAKE_MATCH_1}")
    else()
      continue()
    endif()
    # A way out of the folder by "..", or a header not on the list.
    if(header MATCHES "\\.\\." OR NOT header MATCHES "^(${allowed_re})")
      list(APPEND bad "${f}: ${line}")
    elseif(narrow AND NOT header MATCHES "${narrow_re}")
      list(APPEND bad "${f}: ${line} (${narrow_rule})")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "${rule}:\n  ${text}")
endif()
