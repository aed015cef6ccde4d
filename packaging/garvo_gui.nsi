; The Windows installer: garvo_gui under Program Files (or the folder the user picks), a
; Start-menu entry, an entry in Settings, Apps, and an uninstaller that removes exactly
; the files this installer put there, and the folder only when nothing else is left in it.
;   makensis -DVERSION=2.1 -DVERSION4=2.1.0.0 -DPUBLISHER=... -DFILES=bundle-files.nsh
;            -DICON=garvo_gui.ico -DOUTFILE=...
; FILES (made by bundle_files.cmake) holds the macros GARVO_INSTALL_FILES and
; GARVO_REMOVE_FILES and the size GARVO_ESTIMATED_SIZE.
;
; The installed program knows it is installed from the mark garvo_gui.installed beside it,
; which only this installer writes: it then keeps its settings, its log and its saved
; queue in %APPDATA%\garvo_gui\, which the uninstaller leaves alone.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "${FILES}"

!define PRODUCT "garvo_gui"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\garvo_gui"
!define MARK "garvo_gui.installed"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; Installing again goes where the last install went.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION4}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION StartAsTheUser

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The installer runs with an administrator's rights. Started by the shell, the program has
; the user's own, and with them the user's %APPDATA% for its settings.
Function StartAsTheUser
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\garvo_gui.exe"'
FunctionEnd

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

; Versions before the mark kept the settings beside the program when they could write
; there. They go to where the program now reads them, unless the user has newer ones
; there already; then the old file stays where it is, untouched.
!macro MoveOldSetting name
  ${If} ${FileExists} "$INSTDIR\${name}"
  ${AndIfNot} ${FileExists} "$APPDATA\${PRODUCT}\${name}"
    CreateDirectory "$APPDATA\${PRODUCT}"
    CopyFiles /SILENT "$INSTDIR\${name}" "$APPDATA\${PRODUCT}\${name}"
    ${If} ${FileExists} "$APPDATA\${PRODUCT}\${name}"
      Delete "$INSTDIR\${name}"
    ${EndIf}
  ${EndIf}
!macroend

Section "garvo_gui"
  ${IfNot} ${FileExists} "$INSTDIR\${MARK}"
    SetShellVarContext current
    !insertmacro MoveOldSetting "garvo_gui.ini"
    !insertmacro MoveOldSetting "garvo_gui.queue"
    !insertmacro MoveOldSetting "garvo_gui.log"
    !insertmacro MoveOldSetting "garvo_gui.log.1"
  ${ElseIf} ${FileExists} "$INSTDIR\Uninstall.exe"
    ; An install by this installer before: its uninstaller takes away exactly its own files
    ; (a file a newer version no longer has among them), and leaves the user's.
    ExecWait '"$INSTDIR\Uninstall.exe" /S _?=$INSTDIR'
  ${EndIf}

  SetShellVarContext all
  !insertmacro GARVO_INSTALL_FILES
  SetOutPath "$INSTDIR"
  FileOpen $0 "$INSTDIR\${MARK}" w
  FileWrite $0 "This copy of garvo_gui was installed by its installer. It keeps its settings,$\r$\n"
  FileWrite $0 "its log and its saved job queue in %APPDATA%\garvo_gui\.$\r$\n"
  FileClose $0
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\garvo_gui.exe" "" "$INSTDIR\garvo_gui.exe" 0
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\Uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\garvo_gui.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${GARVO_ESTIMATED_SIZE}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  ; Only what the installer put there; what the user saved lives in %APPDATA%\garvo_gui
  ; and stays, and so does anything else in the folder, and with it the folder.
  !insertmacro GARVO_REMOVE_FILES
  Delete "$INSTDIR\${MARK}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
