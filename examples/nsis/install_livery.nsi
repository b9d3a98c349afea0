; A livery installer, as hosts of fltsim.dll are written: it carries the DLL,
; adds its variation to aircraft.cfg, removes a variation it replaces, points
; another variation's texture at a new folder, and when a call is refused
; shows why, from the thread's last-error code that the DLL sets (System
; plugin's "?e"). Each call's result and code also go to a file, for the test
; (tests/windows/CMakeLists.txt) to read.
;
; makensis -DDLL=<fltsim.dll> -DCFG=<aircraft.cfg> -DRESULTS=<file> -DOUT=<exe> install_livery.nsi
;
; "Unicode false": System::Call's "t" then passes 8-bit text, as the DLL
; takes it. Only the low byte of a boolean result counts.
Unicode false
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
  System::Call '$PLUGINSDIR\fltsim.dll::AddFltSimEntry(t "${CFG}", t "Acme Airways Livery", t "Acme Jet", t "", t "", t "", t "acme", t "", t "", t "", t "N123AC", t "Acme", t "123", t "", t "Acme", t "Jet 100", t "Acme Airways", t "Airliner", t "Livery Workshop", t "GATE,RAMP", t "Acme Airways colours", t "", t "", t "AB-CD", t "2") i .r0 ?e'
  Pop $R0
  IntOp $0 $0 & 0xFF
  FileWrite $9 "AddFltSimEntry=$0 code=$R0$\r$\n"

  System::Call '$PLUGINSDIR\fltsim.dll::DeleteFltSimEntry(t "${CFG}", t "Old Livery") i .r1 ?e'
  Pop $R0
  IntOp $1 $1 & 0xFF
  FileWrite $9 "DeleteFltSimEntry=$1 code=$R0$\r$\n"

  ; After the delete the variations are numbered afresh: the file's own
  ; fltsim.0 stays first, the others follow in title order.
  System::Call '$PLUGINSDIR\fltsim.dll::ReplaceIniItem(t "${CFG}", t "fltsim.2", t "texture", t "Old", t "Retro") i .r2 ?e'
  Pop $R0
  FileWrite $9 "ReplaceIniItem=$2 code=$R0$\r$\n"

  ; A livery this installer never added: the DLL refuses, and says why.
  System::Call '$PLUGINSDIR\fltsim.dll::DeleteFltSimEntry(t "${CFG}", t "Livery Never Added") i .r3 ?e'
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
