# Words this project does not use in its code, comments or file names: a thing is named
# after what it is. Run as: cmake -DSOURCE=<tree> -P check_words.cmake
cmake_minimum_required(VERSION 3.25)
# Spelt in pieces, so that this file does not hold the words itself.
set(p "pec")
# Of each word that holds them: the word alone or in the plural, as a part of a name
# ("IsoX", "xName", "x_name"), and the long word in any form. Where the system's own
# names end in the letters (its time structure, its export attribute), they stay.
set(rules
  "^_*[Ss]${p}s?(_|$)"
  "_[Ss]${p}s?(_|$)"
  "[a-z0-9]S${p}([^a-z]|$)"
  "^_*s${p}[A-Z0-9]"
  "[Ss]${p}ification")

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE}" "${SOURCE}/*")
set(found "")
foreach(file IN LISTS files)
  # Build trees, the repository's own records and binary files are not the project's words.
  if(file MATCHES "^(build[^/]*|\\.git)/" OR file MATCHES "\\.(png|jpg|ico|pdf|xz|gz|iso)$")
    continue()
  endif()
  file(READ "${SOURCE}/${file}" text)
  string(REGEX MATCHALL "[A-Za-z0-9_]*[Ss]${p}[A-Za-z0-9_]*" words "${file}\n${text}")
  set(bad "")
  foreach(word IN LISTS words)
    foreach(rule IN LISTS rules)
      if(word MATCHES "${rule}")
        list(APPEND bad "${word}")
        break()
      endif()
    endforeach()
  endforeach()
  if(bad)
    list(REMOVE_DUPLICATES bad)
    list(JOIN bad ", " bad)
    string(APPEND found "\n  ${file}: ${bad}")
  endif()
endforeach()
if(NOT found STREQUAL "")
  message(FATAL_ERROR "Words this project does not use:${found}")
endif()
