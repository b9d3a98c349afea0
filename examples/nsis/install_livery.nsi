; A livery installer, as hosts of fltsim.dll are written: it carries the DLL,
; adds its variation to aircraft.cfg, removes a variation it replaces, points
; another variation's texture at a new folder, and when a call is refused
; shows why, from the thread's last-error code that the DLL sets (System
; plugin's "?e"). Each call's result and code also go to a file, for the test
; (tests/windows/CMakeLists.txt) to read.
;
; makensis -DDLL=<fltsim.dll> -DCFG=<aircraft.cfg> -DRESULTS=<file> -DOUT=<exe> install_livery.nsi
;   (add -DUNICODE=false for an ANSI installer)
;
; The DLL takes 8-bit strings in the system's ANSI code page: System::Call's
; "m" type, which passes that in either mode. "t" is the installer's own
; string type, wide under "Unicode true" (NSIS 3's default): the DLL would
; read "Z" of "Z:\..." as the whole path, and every call fail with code 2.
; Only the low byte of a boolean result counts.
!ifndef UNICODE
  !define UNICODE true
!endif
Unicode ${UNICODE}
Name "fltsim example livery"
OutFile "${OUT}"
RequestExecutionLevel user
ShowInstDetails show

!include LogicLib.nsh

; The reason of the DLL's last-error code, as the README's table gives it.
; In: $R0 the code. Out: $R1 the text.
Function ReasonOf
  ${Select} $R0
    ${Case} 0
      StrCpy $R1 "done"
    ${Case} 2
      StrCpy $R1 "the file is missing"
    ${Case} 5
      StrCpy $R1 "access denied, or a read-only file or volume"
    ${Case} 8
      StrCpy $R1 "out of memory"
    ${Case} 13
      StrCpy $R1 "the file has a title or section twice, or is UTF-16: fix it in a text editor"
    ${Case} 32
      StrCpy $R1 "another program has the file open: close the simulator"
    ${Case} 87
      StrCpy $R1 "a value the file cannot store"
    ${Case} 112
      StrCpy $R1 "the disk is full"
    ${Case} 222
      StrCpy $R1 "not a file"
    ${Case} 1168
      StrCpy $R1 "not in the file"
    ${CaseElse}
      StrCpy $R1 "system error $R0"
  ${EndSelect}
FunctionEnd

Section
  InitPluginsDir
  SetOutPath $PLUGINSDIR
  File /oname=$PLUGINSDIR\fltsim.dll "${DLL}"
  FileOpen $9 "${RESULTS}" w

  ; path, then title .. version: the 24 fields in the header's order.
  System::Call '$PLUGINSDIR\fltsim.dll::AddFltSimEntry(m "${CFG}", m "Acme Airways Livery", m "Acme Jet", m "", m "", m "", m "acme", m "", m "", m "", m "N123AC", m "Acme", m "123", m "", m "Acme", m "Jet 100", m "Acme Airways", m "Airliner", m "Livery Workshop", m "GATE,RAMP", m "Acme Airways colours", m "", m "", m "AB-CD", m "2") i .r0 ?e'
  Pop $R0
  IntOp $0 $0 & 0xFF
  FileWrite $9 "AddFltSimEntry=$0 code=$R0$\r$\n"

  System::Call '$PLUGINSDIR\fltsim.dll::DeleteFltSimEntry(m "${CFG}", m "Old Livery") i .r1 ?e'
  Pop $R0
  IntOp $1 $1 & 0xFF
  FileWrite $9 "DeleteFltSimEntry=$1 code=$R0$\r$\n"

  ; After the delete the variations are numbered afresh: the file's own
  ; fltsim.0 stays first, the others follow in title order.
  System::Call '$PLUGINSDIR\fltsim.dll::ReplaceIniItem(m "${CFG}", m "fltsim.2", m "texture", m "Old", m "Retro") i .r2 ?e'
  Pop $R0
  FileWrite $9 "ReplaceIniItem=$2 code=$R0$\r$\n"

  ; A livery this installer never added: the DLL refuses, and says why.
  System::Call '$PLUGINSDIR\fltsim.dll::DeleteFltSimEntry(m "${CFG}", m "Livery Never Added") i .r3 ?e'
  Pop $R0
  IntOp $3 $3 & 0xFF
  ${If} $3 = 0
    Call ReasonOf
    DetailPrint "The old livery was not removed: $R1 (code $R0)"
    FileWrite $9 "refused DeleteFltSimEntry: $R1 (code $R0)$\r$\n"
    IfSilent +2
      MessageBox MB_OK|MB_ICONINFORMATION "The old livery was not removed: $R1 (code $R0)"
  ${EndIf}

  FileClose $9
SectionEnd
