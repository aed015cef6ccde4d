# The Windows bundle: beside garvo_gui.exe and runpipe.dll go the Qt DLLs, the plugins the
# program loads (the platform, the native style) and the mingw runtime, so that the folder
# runs on a Windows without anything installed.
set(GARVO_QT_DLLS Core Gui Widgets PrintSupport)
set(GARVO_QT_PLUGINS platforms/qwindows.dll styles/qwindowsvistastyle.dll)
set(GARVO_MINGW_DLLS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)

set(garvo_runtime_files)
set(garvo_runtime_commands)
foreach(name ${GARVO_QT_DLLS})
  set(dll ${GARVO_QT_WINDOWS}/bin/Qt6${name}.dll)
  list(APPEND garvo_runtime_files ${dll})
  list(APPEND garvo_runtime_commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${dll} ${GARVO_BUNDLE_DIR}/)
endforeach()
foreach(plugin ${GARVO_QT_PLUGINS})
  get_filename_component(folder ${plugin} DIRECTORY)
  set(dll ${GARVO_QT_WINDOWS}/plugins/${plugin})
  list(APPEND garvo_runtime_files ${dll})
  list(APPEND garvo_runtime_commands
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GARVO_BUNDLE_DIR}/${folder}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${dll} ${GARVO_BUNDLE_DIR}/${folder}/)
endforeach()
foreach(name ${GARVO_MINGW_DLLS})
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
    OUTPUT_VARIABLE dll OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${dll}" OR NOT EXISTS "${dll}")
    message(FATAL_ERROR "The mingw runtime ${name} is not found by ${CMAKE_CXX_COMPILER}")
  endif()
  get_filename_component(dll ${dll} REALPATH)
  list(APPEND garvo_runtime_files ${dll})
  # Debian ships them with their symbols (libstdc++ is 23 MB so).
  list(APPEND garvo_runtime_commands COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${GARVO_BUNDLE_DIR}/${name} ${dll})
endforeach()

set(GARVO_RUNTIME_STAMP ${CMAKE_BINARY_DIR}/bundle-runtime.stamp)
add_custom_command(OUTPUT ${GARVO_RUNTIME_STAMP}
  ${garvo_runtime_commands}
  COMMAND ${CMAKE_COMMAND} -E touch ${GARVO_RUNTIME_STAMP}
  DEPENDS ${garvo_runtime_files}
  COMMENT "Copying the Qt and mingw runtime into the bundle")
add_custom_target(garvo_runtime ALL DEPENDS ${GARVO_RUNTIME_STAMP})

# Test programs live outside the bundle and run under Wine; the wrapper gives them the
# bundle's and Qt's DLLs and plugins, a private prefix and no Wine chatter.
if(CMAKE_CROSSCOMPILING)
  # Offscreen Qt on Windows draws text with FreeType from a font folder, which Qt for
  # Windows does not ship. A folder of the faces the Linux suite meets through fontconfig
  # keeps its metrics: a folder of many scripts made Qt fall back to an Arabic face.
  set(GARVO_TEST_FONTS ${CMAKE_BINARY_DIR}/test-fonts)
  file(MAKE_DIRECTORY ${GARVO_TEST_FONTS})
  foreach(face sans-serif sans-serif:bold sans-serif:italic sans-serif:bold:italic monospace)
    execute_process(COMMAND fc-match -f "%{file}" ${face} OUTPUT_VARIABLE font
      RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND EXISTS "${font}")
      file(COPY ${font} DESTINATION ${GARVO_TEST_FONTS})
    endif()
  endforeach()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()

# The program's icon for its resources and its installer, drawn by the same code as the tray
# icon: make_icon is built for this machine (with its own compiler and Qt) and run here.
include(ExternalProject)
ExternalProject_Add(garvo_host_make_icon
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/packaging/icon
  BINARY_DIR ${CMAKE_BINARY_DIR}/host-make-icon
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/host-make-icon/make_icon
  INSTALL_COMMAND ""
  )
set(GARVO_ICON ${CMAKE_BINARY_DIR}/garvo_gui.ico)
add_custom_command(OUTPUT ${GARVO_ICON}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          ${CMAKE_BINARY_DIR}/host-make-icon/make_icon --ico ${GARVO_ICON}
  DEPENDS garvo_host_make_icon ${CMAKE_BINARY_DIR}/host-make-icon/make_icon
          ${CMAKE_SOURCE_DIR}/platform/widgets/pictures.cpp
          ${CMAKE_SOURCE_DIR}/packaging/make_icon.cpp
  COMMENT "Drawing the program's icon for Windows")
add_custom_target(garvo_icon DEPENDS ${GARVO_ICON})

# Copies the Qt plugins into a folder of programs, beside them, where Qt finds them as it
# does beside garvo_gui.exe (Qt under Wine did not take them from QT_PLUGIN_PATH); target
# names the step that does it.
function(garvo_plugins_beside target folder)
  set(copies)
  foreach(plugin ${ARGN})
    list(APPEND copies ${folder}/${plugin})
    get_filename_component(subfolder ${plugin} DIRECTORY)
    add_custom_command(OUTPUT ${folder}/${plugin}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/${subfolder}
      COMMAND ${CMAKE_COMMAND} -E copy ${GARVO_QT_WINDOWS}/plugins/${plugin} ${folder}/${subfolder}/
      DEPENDS ${GARVO_QT_WINDOWS}/plugins/${plugin})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${copies})
endfunction()
