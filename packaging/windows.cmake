# Windows packages, both made from the bundle: a zip of the portable folder (cpack, the
# target package) and an installer for Program Files made by makensis from our own
# script (the target installer):
#   cmake --build --preset windows --target package installer
# Both carry the same files: those that bundle_files.cmake lists from the bundle after
# every build (the programs, libraries, plugins and language files; no settings or logs
# of trial runs).
find_program(GARVO_MAKENSIS makensis)
if(NOT GARVO_MAKENSIS)
  message(FATAL_ERROR "makensis is not installed: the Windows installer is made with it. "
    "Install the Debian package nsis (scripts/ensure-packages installs it, as root).")
endif()

set(GARVO_BUNDLE_NSH ${CMAKE_BINARY_DIR}/bundle-files.nsh)
set(GARVO_BUNDLE_LIST ${CMAKE_BINARY_DIR}/bundle-files.cmake)
add_custom_target(garvo_bundle_files ALL
  COMMAND ${CMAKE_COMMAND} -DBUNDLE=${GARVO_BUNDLE_DIR} -DNSH=${GARVO_BUNDLE_NSH}
          -DLIST=${GARVO_BUNDLE_LIST} -P ${CMAKE_CURRENT_SOURCE_DIR}/bundle_files.cmake
  BYPRODUCTS ${GARVO_BUNDLE_NSH} ${GARVO_BUNDLE_LIST}
  COMMENT "Listing the bundle's files for the packages")
add_dependencies(garvo_bundle_files garvo_gui garvo runpipe garvo_print garvo_runtime)

# The zip: the listed files, each at its place in the bundle.
install(CODE "
  include(\"${GARVO_BUNDLE_LIST}\")
  foreach(file \${GARVO_BUNDLE_FILES})
    get_filename_component(folder \"\${file}\" DIRECTORY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${folder}\" TYPE FILE
         FILES \"${GARVO_BUNDLE_DIR}/\${file}\")
  endforeach()" COMPONENT garvo_gui)

set(CPACK_PACKAGE_NAME garvo_gui)
set(CPACK_PACKAGE_VENDOR "${GARVO_VENDOR}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_FILE_NAME garvo_gui-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)
# The zip unpacks to one folder that runs where it lies.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)

# A 64-bit installer: Debian's makensis has the amd64 stubs (cpack's NSIS script would
# make a 32-bit one, which a 64-bit-only Wine cannot start). Made on every build of the
# target, from the bundle as it is then.
set(GARVO_INSTALLER ${CMAKE_BINARY_DIR}/garvo_gui-${PROJECT_VERSION}-win64-setup.exe)
math(EXPR GARVO_VERSION_PATCH "0${PROJECT_VERSION_PATCH}")
add_custom_target(installer
  COMMAND ${GARVO_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION}
          -DVERSION4=${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${GARVO_VERSION_PATCH}.0
          "-DPUBLISHER=${GARVO_VENDOR}" -DFILES=${GARVO_BUNDLE_NSH} -DICON=${GARVO_ICON}
          -DOUTFILE=${GARVO_INSTALLER} ${CMAKE_CURRENT_SOURCE_DIR}/garvo_gui.nsi
  BYPRODUCTS ${GARVO_INSTALLER}
  COMMENT "Making the Windows installer"
  VERBATIM)
add_dependencies(installer garvo_bundle_files garvo_icon)
