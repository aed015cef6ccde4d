# The windows preset: mingw-w64 plus Qt for Windows from the cache that
# scripts/build-qt-windows fills. Qt's own tools (moc, rcc, uic) come from the host's Qt.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

if(NOT GARVO_QT_WINDOWS)
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/build-qt-windows --where
    OUTPUT_VARIABLE GARVO_QT_WINDOWS OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(NOT EXISTS "${GARVO_QT_WINDOWS}/lib/cmake/Qt6/Qt6Config.cmake")
  message(FATAL_ERROR "Qt for Windows is not in '${GARVO_QT_WINDOWS}': run scripts/build-qt-windows first")
endif()
set(GARVO_QT_WINDOWS "${GARVO_QT_WINDOWS}" CACHE PATH "Qt 6 for Windows (mingw-w64)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GARVO_QT_WINDOWS)

list(PREPEND CMAKE_FIND_ROOT_PATH "${GARVO_QT_WINDOWS}")
list(PREPEND CMAKE_PREFIX_PATH "${GARVO_QT_WINDOWS}/lib/cmake")
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
