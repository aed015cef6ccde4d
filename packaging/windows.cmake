# Windows packages, both made from the bundle: a zip of the portable folder (cpack, the
# target package) and an installer for Program Files made by makensis from our own
# script (the target installer):
#   cmake --build --preset windows --target package installer
install(DIRECTORY ${GARVO_BUNDLE_DIR}/ DESTINATION . COMPONENT garvo_gui
  PATTERN "*.ini" EXCLUDE
  PATTERN "*.log" EXCLUDE
  PATTERN "make-*" EXCLUDE)

set(CPACK_PACKAGE_NAME garvo_gui)
set(CPACK_PACKAGE_VENDOR "garvo_gui developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Front end for the PlayStation 2 console-disk tool garvo")
set(CPACK_PACKAGE_FILE_NAME garvo_gui-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)
# The zip unpacks to one folder that runs where it lies.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)

# A 64-bit installer: Debian's makensis has the amd64 stubs (cpack's NSIS script would
# make a 32-bit one, which a 64-bit-only Wine cannot start).
find_program(GARVO_MAKENSIS makensis)
if(GARVO_MAKENSIS)
  set(GARVO_INSTALLER ${CMAKE_BINARY_DIR}/garvo_gui-${PROJECT_VERSION}-win64-setup.exe)
  add_custom_command(OUTPUT ${GARVO_INSTALLER}
    COMMAND ${GARVO_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DBUNDLE=${GARVO_BUNDLE_DIR}
            -DOUTFILE=${GARVO_INSTALLER} ${CMAKE_CURRENT_SOURCE_DIR}/garvo_gui.nsi
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/garvo_gui.nsi garvo_gui runpipe garvo_runtime
    COMMENT "Making the Windows installer")
  add_custom_target(installer DEPENDS ${GARVO_INSTALLER})
endif()
