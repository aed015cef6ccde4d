# Windows packages, both made from the bundle: a zip of the portable folder and an NSIS
# installer (Program Files, a Start-menu entry, an uninstaller).
#   cmake --build --preset windows --target package
install(DIRECTORY ${GARVO_BUNDLE_DIR}/ DESTINATION . COMPONENT garvo_gui
  PATTERN "*.ini" EXCLUDE
  PATTERN "*.log" EXCLUDE
  PATTERN "make-*" EXCLUDE)

set(CPACK_PACKAGE_NAME garvo_gui)
set(CPACK_PACKAGE_VENDOR "garvo_gui developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Front end for the PlayStation 2 console-disk tool garvo")
set(CPACK_PACKAGE_INSTALL_DIRECTORY garvo_gui)
set(CPACK_PACKAGE_FILE_NAME garvo_gui-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_EXECUTABLES garvo_gui garvo_gui)
set(CPACK_GENERATOR ZIP NSIS)
# The zip unpacks to one folder that runs where it lies.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_NSIS_PACKAGE_NAME garvo_gui)
set(CPACK_NSIS_DISPLAY_NAME "garvo_gui ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALLED_ICON_NAME garvo_gui.exe)
set(CPACK_NSIS_MUI_FINISHPAGE_RUN garvo_gui.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# 64-bit program: Program Files, not Program Files (x86).
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
include(CPack)
