; The Windows installer of Huevane, made on Linux with makensis (scripts/package-windows.sh).
;
; makensis -DVERSION=2.0.2.0 -DSTAGE=<folder with huevane.exe and LICENSE.txt>
;          -DICON=<huevane.ico> -DOUTFILE=<installer.exe> huevane.nsi
;
; It installs for the current user only, so no administrator rights are asked for: the program
; goes to %LOCALAPPDATA%\Programs\Huevane, the shortcut to the user's Start menu and the entry
; of "Apps & features" under HKCU. /S installs silently, /D=<folder> picks another folder.

Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!ifndef VERSION | STAGE | ICON | OUTFILE
!error "makensis needs -DVERSION, -DSTAGE, -DICON and -DOUTFILE (scripts/package-windows.sh)"
!endif

!define PRODUCT "Huevane"
!define PUBLISHER "Huevane developers"
!define EXE "huevane.exe"
!define UNINSTALLER "Uninstall Huevane.exe"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
!define UNINSTALL_PARENT "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALL_PARENT}\${PRODUCT}"
; The class of Huevane's main window, by which a running copy is found before its files are
; replaced or removed.
!define WINDOW_CLASS "HuevaneTForm1"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; A second install lands where the first one is, unless the user picks another folder.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "© ${PUBLISHER}"
VIAddVersionKey /LANG=1033 "OriginalFilename" "huevane-${VERSION}-win64-setup.exe"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"

!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Files in use cannot be replaced or deleted, so a running Huevane is asked to be closed first.
; A silent run cannot ask: it stops with status 2 and changes nothing.
!macro WAIT_FOR_CLOSED PREFIX
Function ${PREFIX}waitForClosed
    ${Do}
        FindWindow $0 "${WINDOW_CLASS}" "${PRODUCT}"
        ${If} $0 = 0
            Return
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "${PRODUCT} is running. Close it, then choose Retry." /SD IDCANCEL IDRETRY retry
        SetErrorLevel 2
        Quit
    retry:
    ${Loop}
FunctionEnd
!macroend
!insertmacro WAIT_FOR_CLOSED ""
!insertmacro WAIT_FOR_CLOSED "un."

; Removes what an install put in FOLDER, and the folders it made up to the outermost one it
; made (MADE, empty when it made none); a folder goes only once it is empty, so a file the user
; left in it stays, and so does the folder. Used by the uninstaller, and by an install into
; another folder than the last one, which first removes the last one.
!macro REMOVE_INSTALL PREFIX
Function ${PREFIX}removeInstall
    Exch $R1 ; MADE
    Exch
    Exch $R0 ; FOLDER
    Push $R2
    Push $R3
    Delete "$R0\${EXE}"
    Delete "$R0\LICENSE.txt"
    ; The uninstaller works from its copy in the scratch folder; the one here, which handed over
    ; to it, may still be ending for a moment, and a running program's file cannot be deleted.
    StrCpy $R2 0
    ${Do}
        ClearErrors
        Delete "$R0\${UNINSTALLER}"
        ${IfNot} ${Errors}
        ${OrIf} $R2 >= 50
            ${Break}
        ${EndIf}
        Sleep 100
        IntOp $R2 $R2 + 1
    ${Loop}
    RMDir "$R0"
    ; MADE is FOLDER or one of its parents, else it is not ours to walk up to.
    StrLen $R3 "$R1\"
    StrCpy $R2 "$R0\" $R3
    ${If} "$R1" != ""
    ${AndIf} "$R2" == "$R1\"
        StrCpy $R2 "$R0"
        ${DoWhile} "$R2" != "$R1"
            ${GetParent} "$R2" $R2
            ${If} "$R2" == ""
                ${Break}
            ${EndIf}
            RMDir "$R2"
        ${Loop}
    ${EndIf}
    Pop $R3
    Pop $R2
    Pop $R0
    Pop $R1
FunctionEnd
!macroend
!insertmacro REMOVE_INSTALL ""
!insertmacro REMOVE_INSTALL "un."

Function .onInit
    Call waitForClosed
FunctionEnd

; The uninstall entry runs the uninstaller where it lies, with _?=: so it can tell its caller, by
; its status, that it refused (2, Huevane running). It then hands over to the copy of itself that
; NSIS makes in the scratch folder, which does the work, as a file cannot delete itself.
Function un.onInit
    Call un.waitForClosed
    ${If} "$EXEFILE" == "${UNINSTALLER}"
        ${If} ${Silent}
            ExecWait '"$EXEPATH" /S' $0
        ${Else}
            ExecWait '"$EXEPATH"' $0
        ${EndIf}
        SetErrorLevel $0
        Quit
    ${EndIf}
FunctionEnd

Section "${PRODUCT}"
    SetShellVarContext current

    ; One uninstall entry covers what is on disk: an install into another folder removes the
    ; last one first; one into the same folder keeps what that one made.
    ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $R1 HKCU "${UNINSTALL_KEY}" "MadeFolder"
    ReadRegDWORD $R3 HKCU "${UNINSTALL_KEY}" "MadeKey"
    ${If} "$R0" != ""
    ${AndIf} "$R0" != "$INSTDIR"
        Push $R0
        Push $R1
        Call removeInstall
        StrCpy $R1 ""
    ${EndIf}
    ; The outermost folder that this install makes, if any, and whether it makes the key that
    ; holds the uninstall entries: the uninstaller removes them again, and nothing older.
    ${If} "$R1" == ""
        StrCpy $R2 "$INSTDIR"
        ${DoUntil} ${FileExists} "$R2\*.*"
            StrCpy $R1 "$R2"
            ${GetParent} "$R2" $R2
            ${If} "$R2" == ""
                ${Break}
            ${EndIf}
        ${Loop}
    ${EndIf}
    ${If} "$R0" == ""
        ClearErrors
        EnumRegKey $R2 HKCU "${UNINSTALL_PARENT}" 0
        ${If} ${Errors}
            StrCpy $R3 1
        ${EndIf}
    ${EndIf}

    SetOutPath "$INSTDIR"
    File "${STAGE}\${EXE}"
    File "${STAGE}\LICENSE.txt"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    CreateShortcut "${SHORTCUT}" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" \
        '"$INSTDIR\${UNINSTALLER}" _?=$INSTDIR'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" \
        '"$INSTDIR\${UNINSTALLER}" /S _?=$INSTDIR'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegStr HKCU "${UNINSTALL_KEY}" "MadeFolder" "$R1"
    ${If} "$R3" == 1
        WriteRegDWORD HKCU "${UNINSTALL_KEY}" "MadeKey" 1
    ${EndIf}
SectionEnd

; Removes exactly what the installer put there and made for it.
Section "Uninstall"
    SetShellVarContext current
    ReadRegStr $R1 HKCU "${UNINSTALL_KEY}" "MadeFolder"
    ReadRegDWORD $R3 HKCU "${UNINSTALL_KEY}" "MadeKey"
    Delete "${SHORTCUT}"
    Push "$INSTDIR"
    Push "$R1"
    Call un.removeInstall
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ${If} "$R3" == 1
        DeleteRegKey /ifempty HKCU "${UNINSTALL_PARENT}"
    ${EndIf}
SectionEnd
