; The installer of listtrim for 64-bit Windows, made by windows/pack.sh:
;   makensis -INPUTCHARSET UTF8 -DVERSION=... -DFILES=... -DREMOVED=... \
;            -DOUTFILE=... -DICON=... -DLICENSE=... listtrim.nsi
; It installs the files pack.sh lists in FILES, a start-menu entry, an
; uninstaller and listtrim among the programs Explorer offers under "Öffnen
; mit" for .csv files; the uninstaller removes exactly these again. /S installs
; and uninstalls without asking; /D=FOLDER (last) installs elsewhere.
Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\listtrim"
!define PROGID "listtrim.csv"

Name "listtrim ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\listtrim"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "listtrim ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1031 "ProductName" "listtrim"
VIAddVersionKey /LANG=1031 "FileDescription" "Installation von listtrim"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "Copyright (c) 2026 listtrim contributors, MIT-Lizenz"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\listtrim.exe"
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

Function .onInit
  ; The registry's 64-bit view, where the programs of a 64-bit Windows are
  ; registered.
  SetRegView 64
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP|MB_OK "listtrim läuft nur auf 64-Bit-Windows." /SD IDOK
    Abort
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "listtrim"
  SetShellVarContext all
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Listen kürzen.lnk" "$INSTDIR\listtrim.exe" "" "$INSTDIR\listtrim.exe" 0 \
    "" "" "Semikolon-getrennte Listen laden, die Pfade in Spalte 8 kürzen und speichern"

  ; "Öffnen mit" for .csv: a type of file of listtrim's own, named among the
  ; types that open .csv files, and the program itself, for the list of
  ; programs.
  WriteRegStr HKLM "Software\Classes\${PROGID}" "" "CSV-Liste (listtrim)"
  WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\listtrim.exe,0"
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\listtrim.exe" "%1"'
  WriteRegStr HKLM "Software\Classes\.csv\OpenWithProgids" "${PROGID}" ""
  WriteRegStr HKLM "Software\Classes\Applications\listtrim.exe" "FriendlyAppName" "Listen kürzen"
  WriteRegStr HKLM "Software\Classes\Applications\listtrim.exe\SupportedTypes" ".csv" ""
  WriteRegStr HKLM "Software\Classes\Applications\listtrim.exe\shell\open\command" "" \
    '"$INSTDIR\listtrim.exe" "%1"'

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "listtrim"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\listtrim.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "listtrim contributors"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  !include "${REMOVED}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Listen kürzen.lnk"
  DeleteRegValue HKLM "Software\Classes\.csv\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKLM "Software\Classes\.csv\OpenWithProgids"
  DeleteRegKey /ifempty HKLM "Software\Classes\.csv"
  DeleteRegKey HKLM "Software\Classes\${PROGID}"
  DeleteRegKey HKLM "Software\Classes\Applications\listtrim.exe"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
