# Lists the files of the Windows bundle that the packages carry, for the installer and the
# zip alike: the programs, the libraries and plugins, the language files. Whatever else
# lies in the bundle (settings, logs and worlds of trial runs) stays out, and so does a
# garvo.exe, the name of the real tool: the stand-in is garvo-standin.exe.
#   cmake -DBUNDLE=<folder> -DNSH=<out.nsh> -DLIST=<out.cmake> -P bundle_files.cmake
# NSH gets two macros, GARVO_INSTALL_FILES (File lines by folder) and GARVO_REMOVE_FILES
# (a Delete for each of those files, then RMDir, never /r, for each folder, deepest first),
# and GARVO_ESTIMATED_SIZE in KiB for the Apps entry. LIST sets GARVO_BUNDLE_FILES to the
# same files, relative to the bundle.
cmake_policy(VERSION 3.25)
foreach(var BUNDLE NSH LIST)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "bundle_files.cmake needs -D${var}=...")
  endif()
endforeach()

file(GLOB_RECURSE files RELATIVE ${BUNDLE} LIST_DIRECTORIES false
  ${BUNDLE}/*.exe ${BUNDLE}/*.dll ${BUNDLE}/*.TESK)
list(FILTER files EXCLUDE REGEX "(^|/)garvo\\.exe$")
# The stand-in's simulated consoles and drives are the demo's, made afresh at its start.
list(FILTER files EXCLUDE REGEX "^sim/")
list(SORT files)
# The program's folder first, then each folder below it: one SetOutPath for each.
set(top ${files})
list(FILTER top EXCLUDE REGEX "/")
list(FILTER files INCLUDE REGEX "/")
list(PREPEND files ${top})
foreach(needed garvo_gui.exe runpipe.dll ENGLISH.TESK)
  if(NOT needed IN_LIST files)
    message(FATAL_ERROR "The bundle ${BUNDLE} has no ${needed}: build it first")
  endif()
endforeach()

set(install "!macro GARVO_INSTALL_FILES\n")
set(remove "!macro GARVO_REMOVE_FILES\n")
set(folders "")
set(current "-")
set(bytes 0)
foreach(file ${files})
  get_filename_component(folder ${file} DIRECTORY)
  if(NOT "${folder}" STREQUAL "${current}")
    set(current "${folder}")
    if(folder STREQUAL "")
      string(APPEND install "  SetOutPath \"$INSTDIR\"\n")
    else()
      string(REPLACE "/" "\\" native ${folder})
      string(APPEND install "  SetOutPath \"$INSTDIR\\${native}\"\n")
      list(APPEND folders ${folder})
    endif()
  endif()
  string(REPLACE "/" "\\" native ${file})
  string(APPEND install "  File \"${BUNDLE}/${file}\"\n")
  string(APPEND remove "  Delete \"$INSTDIR\\${native}\"\n")
  file(SIZE ${BUNDLE}/${file} size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
# Deepest first, so that a folder is empty of ours before it is tried.
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder ${folders})
  string(REPLACE "/" "\\" native ${folder})
  string(APPEND remove "  RMDir \"$INSTDIR\\${native}\"\n")
endforeach()
string(APPEND install "!macroend\n")
string(APPEND remove "!macroend\n")
math(EXPR kib "(${bytes} + 1023) / 1024")

set(list_text "set(GARVO_BUNDLE_FILES\n")
foreach(file ${files})
  string(APPEND list_text "  \"${file}\"\n")
endforeach()
string(APPEND list_text ")\n")

# Written only when changed, so that nothing depending on them is made again for nothing.
function(write_if_changed path text)
  file(WRITE ${path}.new "${text}")
  file(COPY_FILE ${path}.new ${path} ONLY_IF_DIFFERENT)
  file(REMOVE ${path}.new)
endfunction()
write_if_changed(${NSH} "${install}${remove}!define GARVO_ESTIMATED_SIZE ${kib}\n")
write_if_changed(${LIST} "${list_text}")
