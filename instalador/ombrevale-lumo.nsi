; The Windows installer: per user (no administrator rights), into the
; user's programs folder, with a start-menu entry and an uninstaller that
; removes the program and keeps the user's data unless asked to delete it.
; It checks that the WebView2 Runtime is installed, as the program does.
; Built by CMake: makensis -WX -INPUTCHARSET UTF8 -DVERSION=... -DPROGRAMA=...
; -DSALIDA=... -DMENSAJES=... ombrevale-lumo.nsi
; The uninstaller's /BORRARDATOS switch also deletes the user's data (for a
; silent uninstall, /S, where nobody can tick the option).
; The program is 64-bit only, and so is its installer.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!ifndef VERSION | PROGRAMA | SALIDA | MENSAJES
  !error "Faltan VERSION, PROGRAMA, SALIDA o MENSAJES."
!endif
!include "${MENSAJES}"
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define NOMBRE "Ombrevale Lumo"
!define ID "com.ombrevale.lumo"
!define EJECUTABLE "ombrevale-lumo.exe"
!define DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\${ID}"
!define RUNTIME "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"

Name "${NOMBRE}"
OutFile "${SALIDA}"
InstallDir "$LOCALAPPDATA\Programs\${NOMBRE}"
InstallDirRegKey HKCU "${DESINSTALAR}" "InstallLocation"
BrandingText "${NOMBRE} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=3082 "ProductName" "${NOMBRE}"
VIAddVersionKey /LANG=3082 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=3082 "FileDescription" "Instalador de ${NOMBRE}"
VIAddVersionKey /LANG=3082 "LegalCopyright" "Ombrevale"

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EJECUTABLE}"
!define MUI_FINISHPAGE_RUN_TEXT "Abrir ${NOMBRE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!define MUI_COMPONENTSPAGE_TEXT_TOP "Se va a quitar ${NOMBRE}. Tus ajustes, el historial de cambios y los respaldos se conservan, salvo que marques la opción de borrarlos."
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SpanishInternational"

; A real runtime version (not empty, not 0.0.0.0) in one of the EdgeUpdate
; keys: machine-wide in the 32-bit view (WOW6432Node, read literally by this
; 64-bit installer), or per user.
Function RuntimeInstalado
  ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate\Clients\${RUNTIME}" "pv"
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKCU "Software\Microsoft\EdgeUpdate\Clients\${RUNTIME}" "pv"
  ${EndIf}
  ${If} $0 == "0.0.0.0"
    StrCpy $0 ""
  ${EndIf}
FunctionEnd

Function .onInit
  Call RuntimeInstalado
  ${If} $0 == ""
    MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "${TEXTO_FALTA_RUNTIME}$\r$\n$\r$\n¿Querés instalar ${NOMBRE} igual?" /SD IDNO IDYES seguir
    Abort
    seguir:
  ${EndIf}
FunctionEnd

Section "${NOMBRE}" SecPrograma
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "/oname=${EJECUTABLE}" "${PROGRAMA}"
  WriteUninstaller "$INSTDIR\desinstalar.exe"
  CreateShortCut "$SMPROGRAMS\${NOMBRE}.lnk" "$INSTDIR\${EJECUTABLE}" "" "$INSTDIR\${EJECUTABLE}" 0
  WriteRegStr HKCU "${DESINSTALAR}" "DisplayName" "${NOMBRE}"
  WriteRegStr HKCU "${DESINSTALAR}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${DESINSTALAR}" "Publisher" "Ombrevale"
  WriteRegStr HKCU "${DESINSTALAR}" "DisplayIcon" "$INSTDIR\${EJECUTABLE}"
  WriteRegStr HKCU "${DESINSTALAR}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${DESINSTALAR}" "UninstallString" '"$INSTDIR\desinstalar.exe"'
  WriteRegStr HKCU "${DESINSTALAR}" "QuietUninstallString" '"$INSTDIR\desinstalar.exe" /S'
  WriteRegDWORD HKCU "${DESINSTALAR}" "NoModify" 1
  WriteRegDWORD HKCU "${DESINSTALAR}" "NoRepair" 1
SectionEnd

Section "un.${NOMBRE}" UnSecPrograma
  SectionIn RO
  ; The start-with-Windows task, when the program made one.
  nsExec::Exec 'schtasks.exe /Delete /TN "${NOMBRE}" /F'
  Pop $0
  Delete "$SMPROGRAMS\${NOMBRE}.lnk"
  Delete "$INSTDIR\${EJECUTABLE}"
  Delete "$INSTDIR\desinstalar.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${DESINSTALAR}"
SectionEnd

Section /o "un.Borrar también mis datos (ajustes, historial y respaldos)" UnSecDatos
  RMDir /r "$APPDATA\${ID}"
  RMDir /r "$LOCALAPPDATA\${ID}"
SectionEnd

Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/BORRARDATOS" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${UnSecDatos} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecPrograma} "El programa, su acceso en el menú Inicio y su tarea de inicio con Windows."
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecDatos} "Tus ajustes, el historial de cambios, los respaldos y los registros. Sin esto, se conservan para una próxima instalación."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
