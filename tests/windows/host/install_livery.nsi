; A livery installer, as hosts of fltsim.dll are written: it carries the DLL,
; adds its variation to aircraft.cfg, removes a variation it replaces and
; points another variation's texture at a new folder. Each call's result goes
; to a file for the test to read.
;
; makensis -DDLL=<fltsim.dll> -DCFG=<aircraft.cfg> -DRESULTS=<file> -DOUT=<exe>
Unicode false
Name "fltsim test livery"
OutFile "${OUT}"
RequestExecutionLevel user
SilentInstall silent
ShowInstDetails nevershow

Section
  InitPluginsDir
  SetOutPath $PLUGINSDIR
  File /oname=$PLUGINSDIR\fltsim.dll "${DLL}"

  ; path, then title .. version: the 24 fields in the header's order.
  System::Call '$PLUGINSDIR\fltsim.dll::AddFltSimEntry(t "${CFG}", t "Acme Airways Livery", t "Acme Jet", t "", t "", t "", t "acme", t "", t "", t "", t "N123AC", t "Acme", t "123", t "", t "Acme", t "Jet 100", t "Acme Airways", t "Airliner", t "Livery Workshop", t "GATE,RAMP", t "Acme Airways colours", t "", t "", t "AB-CD", t "2") i .r0'
  ; A boolean result is the low byte only.
  IntOp $0 $0 & 0xFF

  System::Call '$PLUGINSDIR\fltsim.dll::DeleteFltSimEntry(t "${CFG}", t "Old Livery") i .r1'
  IntOp $1 $1 & 0xFF

  ; After the delete the variations are numbered afresh: the file's own
  ; fltsim.0 stays first, the others follow in title order.
  System::Call '$PLUGINSDIR\fltsim.dll::ReplaceIniItem(t "${CFG}", t "fltsim.2", t "texture", t "Old", t "Retro") i .r2'

  FileOpen $9 "${RESULTS}" w
  FileWrite $9 "AddFltSimEntry=$0$\r$\n"
  FileWrite $9 "DeleteFltSimEntry=$1$\r$\n"
  FileWrite $9 "ReplaceIniItem=$2$\r$\n"
  FileClose $9
SectionEnd
