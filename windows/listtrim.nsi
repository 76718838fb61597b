; The installer of listtrim for 64-bit Windows, made by windows/pack.sh:
;   makensis -INPUTCHARSET UTF8 -DVERSION=... -DFILES=... -DREMOVED=... \
;            -DOUTFILE=... -DICON=... -DLICENSE=... listtrim.nsi
; It installs the files pack.sh lists in FILES, a start-menu entry, an
; uninstaller, listtrim among the programs Explorer offers under "Öffnen mit"
; for .csv files and, as a component checked by default, the folder on the
; PATH, so that "listtrim" typed in cmd or PowerShell finds listtrim.com; the
; uninstaller removes exactly these again, of the PATH only our entry.
;
; It installs for the current user by default, needing no administrator:
; into the user's programs folder (%LOCALAPPDATA%\Programs\listtrim), with
; every entry in the user's part of the registry (HKCU) and the user's PATH.
; Installing for all users (C:\Program Files\listtrim, HKLM, the computer's
; PATH) asks Windows for administrator rights only when it is chosen: the
; installer starts itself again with them (/ALLUSERS /ELEVATED) and hands the
; start of the program on the finish page back to the first one, so that it
; never runs elevated.
;
; /S installs without asking, for the current user; /S /ALLUSERS for all
; users (Windows asks for the rights, unless the caller has them already);
; /CURRENTUSER or /ALLUSERS also skip the page that asks; /D=FOLDER (last)
; installs elsewhere. The uninstaller knows from the registry for whom it
; was installed, asks for the rights itself where it needs them, and takes
; /S as well.
Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\listtrim"
!define PROGID "listtrim.csv"
!define USER_ENVIRONMENT "Environment"
!define MACHINE_ENVIRONMENT "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
; FOLDERID_UserProgramFiles, %LOCALAPPDATA%\Programs.
!define USER_PROGRAMS_FOLDER "{5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}"
; The exit status by which the installer started with administrator rights
; asks the one that started it to start the program.
!define START_THE_PROGRAM 10
; NSIS's strings hold one character less than this: a longer PATH would be
; cut short if it were read, changed and written back.
!define /math LONGEST_PATH ${NSIS_MAX_STRLEN} - 1
; The uninstall entry notes each key shared with other programs that the
; installation made, in a value named by this and the key; the uninstaller
; takes away only those keys, and only when they are empty.
!define MADE_KEY "Angelegt: "

; Run with the caller's rights; the two modes and their folders.
!define MULTIUSER_EXECUTIONLEVEL Standard
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "listtrim"
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_FUNCTION ModeChosen
!define MULTIUSER_INIT_TEXT_ALLUSERSNOTPOSSIBLE \
  "Für eine Installation für alle Benutzer braucht es Administratorrechte."
!define MULTIUSER_NOUNINSTALL
!include MultiUser.nsh
!include MUI2.nsh
!include x64.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include nsDialogs.nsh

Name "listtrim ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "listtrim ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1031 "ProductName" "listtrim"
VIAddVersionKey /LANG=1031 "FileDescription" "Installation von listtrim"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "Copyright (c) 2026 listtrim contributors, MIT-Lizenz"

; The folder /D= named, kept over the choice of mode.
Var FolderGiven
; 1 when /ALLUSERS or /CURRENTUSER chose the mode.
Var ModeGiven
; 1 in the installer started with administrator rights by another one.
Var Elevated
; The key of the PATH that the mode's installation changes.
Var EnvironmentKey
Var ModePage.AllUsers

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEPAGE_TEXT "Dieser Assistent installiert $(^NameDA), „Listen kürzen“: \
  es lädt Listen mit Semikolon als Trennzeichen, kürzt in der achten Spalte die Pfade \
  und speichert die Liste wieder.$\r$\n$\r$\n\
  Für Sie allein installiert es ohne Administratorrechte.$\r$\n$\r$\n$_CLICK"
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenElevated
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenElevated
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
Page custom ModePageShow ModePageLeave
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ComponentsShow
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$(^NameDA) ist installiert, im Startmenü als „Listen kürzen“. \
  Eine Anleitung steht in LIESMICH.txt im Programmordner."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Listen kürzen jetzt starten"
!define MUI_FINISHPAGE_RUN_FUNCTION StartTheProgram
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShow
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

; Starts this program again with administrator rights, Windows asking for
; them, with the parameters in $0, and waits for it to end. Leaves its exit
; status in $0, or "" when it did not start (the user said no).
!macro RUN_WITH_RIGHTS PREFIX
Function ${PREFIX}RunWithRights
  ; SHELLEXECUTEINFOW as 64-bit Windows lays it out, with SEE_MASK_NOCLOSEPROCESS.
  System::Call '*(i 112, i 0x40, p $HWNDPARENT, w "runas", w "$EXEPATH", w r0, p 0, i 1, i 0, \
    p 0, p 0, p 0, p 0, i 0, i 0, p 0, p 0) p .r1'
  System::Call 'shell32::ShellExecuteExW(p r1) i .r2'
  System::Call '*$1(i, i, p, p, p, p, p, i, i, p, p, p, p, i, i, p, p .r3)'
  System::Free $1
  ${If} $2 = 0
    StrCpy $0 ""
    Return
  ${EndIf}
  System::Call 'kernel32::WaitForSingleObject(p r3, i -1)'
  System::Call 'kernel32::GetExitCodeProcess(p r3, *i .r0)'
  System::Call 'kernel32::CloseHandle(p r3)'
FunctionEnd
!macroend
!insertmacro RUN_WITH_RIGHTS ""
!insertmacro RUN_WITH_RIGHTS "un."

; The PATH of $EnvironmentKey in $0, and in $1 whether it may be changed: 1
; when it was read whole. NSIS reads no value longer than its strings (nor
; one that is no text), and one written back from it would lose the rest,
; so such a PATH is left as it is.
!macro READ_PATH PREFIX
Function ${PREFIX}ReadPath
  ClearErrors
  ReadRegStr $0 SHCTX "$EnvironmentKey" "Path"
  StrCpy $1 1
  ${If} ${Errors}
    ; Missing, or there but not read.
    StrCpy $2 0
    ${Do}
      EnumRegValue $3 SHCTX "$EnvironmentKey" $2
      ${IfThen} $3 == "" ${|} ${ExitDo} ${|}
      ${IfThen} $3 == "Path" ${|} StrCpy $1 0 ${|}
      IntOp $2 $2 + 1
    ${Loop}
  ${Else}
    StrLen $2 $0
    ${IfThen} $2 >= ${LONGEST_PATH} ${|} StrCpy $1 0 ${|}
  ${EndIf}
FunctionEnd
!macroend
!insertmacro READ_PATH ""
!insertmacro READ_PATH "un."

; The PATH of $EnvironmentKey, in $0, without the entries that name the
; program's folder, in $1, the others kept exactly as they stand; $2 is 1
; when there was one.
!macro PATH_WITHOUT_FOLDER PREFIX
Function ${PREFIX}PathWithoutFolder
  StrCpy $1 ""
  StrCpy $2 0
  StrCpy $3 ""  ; the entry being read
  StrCpy $4 0   ; where
  StrCpy $6 0   ; how many entries $1 holds
  ${Do}
    StrCpy $5 $0 1 $4
    ${If} $5 == ";"
    ${OrIf} $5 == ""
      ${If} $3 == $INSTDIR
      ${OrIf} $3 == "$INSTDIR\"
        StrCpy $2 1
      ${Else}
        ${If} $6 > 0
          StrCpy $1 "$1;"
        ${EndIf}
        StrCpy $1 "$1$3"
        IntOp $6 $6 + 1
      ${EndIf}
      ${IfThen} $5 == "" ${|} ${ExitDo} ${|}
      StrCpy $3 ""
    ${Else}
      StrCpy $3 "$3$5"
    ${EndIf}
    IntOp $4 $4 + 1
  ${Loop}
FunctionEnd
!macroend
!insertmacro PATH_WITHOUT_FOLDER ""
!insertmacro PATH_WITHOUT_FOLDER "un."

; Tells the programs that are running, Explorer first, that the PATH changed,
; for the consoles started after it.
!macro ENVIRONMENT_CHANGED
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
!macroend

Function .onInit
  ; The registry's 64-bit view, where the programs of a 64-bit Windows are
  ; registered.
  SetRegView 64
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP|MB_OK "listtrim läuft nur auf 64-Bit-Windows." /SD IDOK
    Abort
  ${EndIf}
  StrCpy $FolderGiven $INSTDIR
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/ELEVATED" $R1
  ${IfNot} ${Errors}
    StrCpy $Elevated 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/CURRENTUSER" $R1
  ${IfNot} ${Errors}
    StrCpy $ModeGiven 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/ALLUSERS" $R1
  ${IfNot} ${Errors}
    StrCpy $ModeGiven 1
    UserInfo::GetAccountType
    Pop $R1
    ${If} $R1 != "Admin"
    ${AndIf} $Elevated != 1
      StrCpy $0 "$R0 /ELEVATED"
      ${If} $FolderGiven != ""
        StrCpy $0 "$0 /D=$FolderGiven"
      ${EndIf}
      Call RunWithRights
      Call EndAfterElevated
    ${EndIf}
  ${EndIf}
  ; The current user, or all users with /ALLUSERS.
  !insertmacro MULTIUSER_INIT
FunctionEnd

; Ends this installer as the one with administrator rights that it started
; ended, with its exit status in $0, starting the program where it asked.
Function EndAfterElevated
  ${If} $0 == ""
    SetErrorLevel 2
  ${ElseIf} $0 = ${START_THE_PROGRAM}
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    Exec '"$1\listtrim.exe"'
    SetErrorLevel 0
  ${Else}
    SetErrorLevel $0
  ${EndIf}
  Quit
FunctionEnd

; After MultiUser chose the mode and its folder.
Function ModeChosen
  ${If} $MultiUser.InstallMode == "AllUsers"
    StrCpy $EnvironmentKey "${MACHINE_ENVIRONMENT}"
  ${Else}
    StrCpy $EnvironmentKey "${USER_ENVIRONMENT}"
  ${EndIf}
  ${If} $FolderGiven != ""
    StrCpy $INSTDIR $FolderGiven
  ${EndIf}
FunctionEnd

; The pages the first installer showed are not shown again by the one it
; started with administrator rights.
Function SkipWhenElevated
  ${If} $Elevated == 1
    Abort
  ${EndIf}
FunctionEnd

; The choice between the current user and all users, unless the command line
; made it.
Function ModePageShow
  ${If} $ModeGiven == 1
  ${OrIf} $Elevated == 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Benutzer auswählen" \
    "Wählen Sie, für wen $(^NameDA) installiert wird."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 20u \
    "$(^NameDA) lässt sich für Sie allein oder für alle Benutzer dieses Computers installieren."
  Pop $0
  ReadEnvStr $1 USERNAME
  ${NSD_CreateRadioButton} 10u 28u -10u 12u "Nur für mich ($1) – empfohlen"
  Pop $1
  ${NSD_CreateLabel} 23u 41u -23u 20u \
    "In Ihren Ordner für Programme, mit den Einträgen nur für Sie. \
      Administratorrechte sind nicht nötig."
  Pop $0
  ${NSD_CreateRadioButton} 10u 68u -10u 12u "Für alle Benutzer dieses Computers"
  Pop $ModePage.AllUsers
  ${If} $MultiUser.Privileges == "Admin"
    StrCpy $0 "Nach $PROGRAMFILES64, mit den Einträgen für alle Benutzer."
  ${Else}
    StrCpy $0 "Nach $PROGRAMFILES64, mit den Einträgen für alle Benutzer. \
      Dafür fragt Windows nach Administratorrechten."
  ${EndIf}
  ${NSD_CreateLabel} 23u 81u -23u 20u $0
  Pop $0
  ${If} $MultiUser.InstallMode == "AllUsers"
    ${NSD_Check} $ModePage.AllUsers
  ${Else}
    ${NSD_Check} $1
  ${EndIf}
  ${NSD_OnClick} $1 ModePageClicked
  ${NSD_OnClick} $ModePage.AllUsers ModePageClicked
  Push $ModePage.AllUsers
  Call ModePageClicked
  nsDialogs::Show
FunctionEnd

; The shield on "Weiter" while the choice needs administrator rights, as
; Windows marks such buttons.
Function ModePageClicked
  Pop $0  ; the control clicked
  ${NSD_GetState} $ModePage.AllUsers $0
  ${If} $0 == ${BST_CHECKED}
  ${AndIf} $MultiUser.Privileges != "Admin"
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
  GetDlgItem $1 $HWNDPARENT 1
  SendMessage $1 ${BCM_SETSHIELD} 0 $0
FunctionEnd

Function ModePageLeave
  GetDlgItem $1 $HWNDPARENT 1
  SendMessage $1 ${BCM_SETSHIELD} 0 0
  ${NSD_GetState} $ModePage.AllUsers $0
  ${If} $0 != ${BST_CHECKED}
    Call MultiUser.InstallMode.CurrentUser
    Return
  ${EndIf}
  ${If} $MultiUser.Privileges == "Admin"
    Call MultiUser.InstallMode.AllUsers
    Return
  ${EndIf}
  ; The rest is the other installer's, which has the rights.
  StrCpy $0 "/ALLUSERS /ELEVATED"
  ${If} $FolderGiven != ""
    StrCpy $0 "$0 /D=$FolderGiven"
  ${EndIf}
  HideWindow
  Call RunWithRights
  ${If} $0 == ""
    ShowWindow $HWNDPARENT ${SW_SHOW}
    BringToFront
    MessageBox MB_ICONINFORMATION|MB_OK \
      "Ohne Administratorrechte lässt sich $(^NameDA) nur für Sie installieren."
    Abort
  ${EndIf}
  Call EndAfterElevated
FunctionEnd

; Started with administrator rights by another installer, there is no way
; back to the pages that one showed.
Function ComponentsShow
  ${If} $Elevated == 1
    GetDlgItem $0 $HWNDPARENT 3
    EnableWindow $0 0
  ${EndIf}
FunctionEnd

; The program started from the finish page runs with the user's own rights:
; the installer started with administrator rights leaves it to the one that
; started it; one that the user started elevated offers no start at all.
Function FinishShow
  ${If} $Elevated == 1
    Return
  ${EndIf}
  ; TokenElevationType of this process: 2, elevated, while the user's own
  ; token is a limited one.
  System::Call 'kernel32::GetCurrentProcess() p .r0'
  System::Call 'advapi32::OpenProcessToken(p r0, i 8, *p .r1) i .r2'
  ${If} $2 = 0
    Return
  ${EndIf}
  System::Call 'advapi32::GetTokenInformation(p r1, i 18, *i .r3, i 4, *i .r4) i .r2'
  System::Call 'kernel32::CloseHandle(p r1)'
  ${If} $2 <> 0
  ${AndIf} $3 = 2
    ${NSD_Uncheck} $mui.FinishPage.Run
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
  ${EndIf}
FunctionEnd

Function StartTheProgram
  ${If} $Elevated == 1
    SetErrorLevel ${START_THE_PROGRAM}
  ${Else}
    Exec '"$INSTDIR\listtrim.exe"'
  ${EndIf}
FunctionEnd

; Notes in the uninstall entry each shared key that is not there yet, before
; anything else is written; the uninstall entry's own parent first, as the
; note makes it. A key noted by an earlier installation stays noted.
!macro NOTE_IF_NEW KEY
  ClearErrors
  EnumRegKey $0 SHCTX "${KEY}" 0
  ${If} ${Errors}
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "${MADE_KEY}${KEY}" 1
  ${EndIf}
!macroend

Section "Listen kürzen" SectionProgram
  SectionIn RO
  !insertmacro NOTE_IF_NEW "Software\Microsoft\Windows\CurrentVersion\Uninstall"
  !insertmacro NOTE_IF_NEW "Software\Classes"
  !insertmacro NOTE_IF_NEW "Software\Classes\.csv"
  !insertmacro NOTE_IF_NEW "Software\Classes\.csv\OpenWithProgids"
  !insertmacro NOTE_IF_NEW "Software\Classes\Applications"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Listen kürzen.lnk" "$INSTDIR\listtrim.exe" "" "$INSTDIR\listtrim.exe" 0 \
    "" "" "Semikolon-getrennte Listen laden, die Pfade in Spalte 8 kürzen und speichern"

  ; "Öffnen mit" for .csv: a type of file of listtrim's own, named among the
  ; types that open .csv files, and the program itself, for the list of
  ; programs.
  WriteRegStr SHCTX "Software\Classes\${PROGID}" "" "CSV-Liste (listtrim)"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\listtrim.exe,0"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\listtrim.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\.csv\OpenWithProgids" "${PROGID}" ""
  WriteRegStr SHCTX "Software\Classes\Applications\listtrim.exe" "FriendlyAppName" "Listen kürzen"
  WriteRegStr SHCTX "Software\Classes\Applications\listtrim.exe\SupportedTypes" ".csv" ""
  WriteRegStr SHCTX "Software\Classes\Applications\listtrim.exe\shell\open\command" "" \
    '"$INSTDIR\listtrim.exe" "%1"'

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Listen kürzen"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\listtrim.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "listtrim contributors"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB: the files, as the components page counts them, and the
  ; uninstaller.
  SectionGetSize ${SectionProgram} $0
  FileOpen $1 "$INSTDIR\uninstall.exe" r
  FileSeek $1 0 END $2
  FileClose $1
  IntOp $2 $2 / 1024
  IntOp $0 $0 + $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Befehl „listtrim“ (PATH)" SectionPath
  Call ReadPath
  StrCpy $R0 $1
  ${If} $R0 == 1
    Call PathWithoutFolder
    ${IfThen} $2 == 1 ${|} Return ${|}
    ; With the folder added it would be too long.
    StrLen $1 $0
    StrLen $2 $INSTDIR
    IntOp $1 $1 + $2
    ${IfThen} $1 >= ${LONGEST_PATH} ${|} StrCpy $R0 0 ${|}
  ${EndIf}
  ${If} $R0 != 1
    MessageBox MB_ICONINFORMATION|MB_OK "Der Suchpfad (PATH) ist zu lang, um ihn hier zu ändern. \
      Damit „listtrim“ in der Eingabeaufforderung startet, nehmen Sie $INSTDIR selbst \
      hinein." /SD IDOK
    DetailPrint "PATH zu lang, nicht geändert"
    Return
  ${EndIf}
  ; Appended so that the uninstaller, taking it out with the separator
  ; before it, leaves the PATH as it was, a separator at its end included.
  StrCpy $1 $0 1 -1
  ${If} $0 == ""
    StrCpy $0 $INSTDIR
  ${ElseIf} $1 == ";"
    StrCpy $0 "$0$INSTDIR;"
  ${Else}
    StrCpy $0 "$0;$INSTDIR"
  ${EndIf}
  WriteRegExpandStr SHCTX "$EnvironmentKey" "Path" $0
  !insertmacro ENVIRONMENT_CHANGED
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionProgram} "Das Fenster (listtrim.exe), das \
    Konsolenprogramm (listtrim.com), Qt, die Anleitung, der Eintrag im Startmenü und \
    listtrim unter „Öffnen mit“ für .csv-Dateien."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPath} "Nimmt den Programmordner in den Suchpfad \
    (PATH) auf: dann startet „listtrim“ in cmd und PowerShell. Die Deinstallation nimmt ihn \
    wieder heraus."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function un.onInit
  SetRegView 64
  ; Installed for all users when the computer's entry names this folder.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      StrCpy $0 "_?=$INSTDIR"
      ${If} ${Silent}
        StrCpy $0 "/S $0"
      ${EndIf}
      Call un.RunWithRights
      ${If} $0 == ""
        SetErrorLevel 2
      ${Else}
        SetErrorLevel $0
      ${EndIf}
      Quit
    ${EndIf}
    SetShellVarContext all
    StrCpy $EnvironmentKey "${MACHINE_ENVIRONMENT}"
  ${Else}
    SetShellVarContext current
    StrCpy $EnvironmentKey "${USER_ENVIRONMENT}"
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ; The entries first, the files last: once the folder is gone, all is.
  Delete "$SMPROGRAMS\Listen kürzen.lnk"
  ; Which shared keys the installation made, before the entry goes.
  ReadRegDWORD $R1 SHCTX "${UNINSTALL_KEY}" "${MADE_KEY}Software\Classes\.csv\OpenWithProgids"
  ReadRegDWORD $R2 SHCTX "${UNINSTALL_KEY}" "${MADE_KEY}Software\Classes\.csv"
  ReadRegDWORD $R3 SHCTX "${UNINSTALL_KEY}" "${MADE_KEY}Software\Classes\Applications"
  ReadRegDWORD $R4 SHCTX "${UNINSTALL_KEY}" "${MADE_KEY}Software\Classes"
  ReadRegDWORD $R5 SHCTX "${UNINSTALL_KEY}" \
    "${MADE_KEY}Software\Microsoft\Windows\CurrentVersion\Uninstall"
  DeleteRegValue SHCTX "Software\Classes\.csv\OpenWithProgids" "${PROGID}"
  DeleteRegKey SHCTX "Software\Classes\${PROGID}"
  DeleteRegKey SHCTX "Software\Classes\Applications\listtrim.exe"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${IfThen} $R1 == 1 ${|} DeleteRegKey /ifempty SHCTX "Software\Classes\.csv\OpenWithProgids" ${|}
  ${IfThen} $R2 == 1 ${|} DeleteRegKey /ifempty SHCTX "Software\Classes\.csv" ${|}
  ${IfThen} $R3 == 1 ${|} DeleteRegKey /ifempty SHCTX "Software\Classes\Applications" ${|}
  ${IfThen} $R4 == 1 ${|} DeleteRegKey /ifempty SHCTX "Software\Classes" ${|}
  ${IfThen} $R5 == 1 ${|} DeleteRegKey /ifempty SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall" ${|}

  ; Of the PATH only the entry of this folder.
  Call un.ReadPath
  ${If} $1 != 1
    DetailPrint "PATH zu lang, nicht geändert"
  ${Else}
    Call un.PathWithoutFolder
    ${If} $2 == 1
      ${If} $1 == ""
        DeleteRegValue SHCTX "$EnvironmentKey" "Path"
      ${Else}
        WriteRegExpandStr SHCTX "$EnvironmentKey" "Path" $1
      ${EndIf}
      !insertmacro ENVIRONMENT_CHANGED
    ${EndIf}
  ${EndIf}

  !include "${REMOVED}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The user's programs folder, when the installation made it (found as
  ; MultiUser finds it).
  ${If} $EnvironmentKey == "${USER_ENVIRONMENT}"
    GetKnownFolderPath $0 ${USER_PROGRAMS_FOLDER}
    ${IfThen} $0 == "" ${|} StrCpy $0 "$LOCALAPPDATA\Programs" ${|}
    ${If} "$0\listtrim" == $INSTDIR
      RMDir $0
    ${EndIf}
  ${EndIf}
SectionEnd
