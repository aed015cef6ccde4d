; The Windows installer: garvo_gui under Program Files, a Start-menu entry and an
; uninstaller that removes all of it again. makensis -DVERSION=... -DBUNDLE=... -DOUTFILE=...
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

Name "garvo_gui ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\garvo_gui"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\garvo_gui"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "garvo_gui"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  ; The demo's Linux scripts and any settings of a trial run stay out; the stand-in is
  ; garvo-standin.exe, never garvo.exe, which names the real tool.
  File /r /x "make-*" /x "*.ini" /x "*.log" /x "garvo.exe" "${BUNDLE}\*.*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateDirectory "$SMPROGRAMS\garvo_gui"
  CreateShortcut "$SMPROGRAMS\garvo_gui\garvo_gui.lnk" "$INSTDIR\garvo_gui.exe"
  CreateShortcut "$SMPROGRAMS\garvo_gui\Uninstall garvo_gui.lnk" "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "garvo_gui ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\garvo_gui.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\garvo_gui\garvo_gui.lnk"
  Delete "$SMPROGRAMS\garvo_gui\Uninstall garvo_gui.lnk"
  RMDir "$SMPROGRAMS\garvo_gui"
  ; What the user saved lives in %APPDATA%\garvo_gui and stays.
  RMDir /r "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
