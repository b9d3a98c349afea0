; fltsim.dll in an Inno Setup installer: the declarations of the seven string
; exports, and a livery added after the files are installed, with the reason
; shown when a call is refused.
;
; The DLL is the 32-bit one (stdcall). Text goes as AnsiString, the 8-bit
; strings the DLL takes; boolean results are Byte (only the low byte counts),
; ReplaceIniItem and the two counts are Integer. DLLGetLastError reads the
; code the DLL sets (the README's table). LoadFltSimEntry takes a C++ record
; and has no Pascal declaration. tests/windows checks these declarations
; against the DLL's export table.

[Setup]
AppName=Example Livery
AppVersion=1.0
DefaultDirName={autopf}\Example Livery
OutputBaseFilename=example_livery

[Files]
Source: "fltsim.dll"; Flags: dontcopy
Source: "texture.example\*"; DestDir: "{code:AircraftDir}\texture.example"

[Code]
function LoadAllFltSimEntries(Path: AnsiString): Integer;
  external 'LoadAllFltSimEntries@files:fltsim.dll stdcall delayload';
function DeleteAllFltSimEntries(Path: AnsiString): Byte;
  external 'DeleteAllFltSimEntries@files:fltsim.dll stdcall delayload';
function SaveAllFltSimEntries(Path: AnsiString): Integer;
  external 'SaveAllFltSimEntries@files:fltsim.dll stdcall delayload';
function AddFltSimEntry(Path, Title, Sim, Model, Panel, Sound, Texture, KbChecklists,
  KbReference, AtcModel, AtcId, AtcAirline, AtcFlightNumber, AtcType, UiManufacturer, UiType,
  UiVariation, UiTyperole, UiCreatedby, AtcParkingTypes, Description, EngineVariant,
  SystemVariant, SelcalId, Version: AnsiString): Byte;
  external 'AddFltSimEntry@files:fltsim.dll stdcall delayload';
function DeleteFltSimEntry(Path, Title: AnsiString): Byte;
  external 'DeleteFltSimEntry@files:fltsim.dll stdcall delayload';
function ReplaceIniItem(Path, Section, Key, Find, Replacement: AnsiString): Integer;
  external 'ReplaceIniItem@files:fltsim.dll stdcall delayload';
function ReplaceIniItemInAllSections(Path, Prefix, Key, Find, Replacement: AnsiString): Byte;
  external 'ReplaceIniItemInAllSections@files:fltsim.dll stdcall delayload';

function AircraftDir(Param: String): String;
begin
  Result := ExpandConstant('{app}');
end;

// The reason of a code from the DLL, as the README's table gives it.
function ReasonOf(Code: LongInt): String;
begin
  case Code of
    2: Result := 'the file is missing';
    5: Result := 'access denied, or a read-only file or volume';
    13: Result := 'the file has a title or section twice, or is UTF-16';
    32: Result := 'another program has the file open: close the simulator';
    87: Result := 'a value the file cannot store';
    112: Result := 'the disk is full';
    1168: Result := 'not in the file';
  else
    Result := SysErrorMessage(Code);
  end;
end;

procedure CurStepChanged(CurStep: TSetupStep);
var
  Cfg: AnsiString;
begin
  if CurStep <> ssPostInstall then Exit;
  Cfg := AircraftDir('') + '\aircraft.cfg';
  if AddFltSimEntry(Cfg, 'Example Livery', 'Example Jet', '', '', '', 'example', '', '', '',
      'N1EX', 'Example', '1', '', 'Example', 'Jet', 'Example Livery', 'Airliner', 'Example',
      '', 'An example livery', '', '', '', '1') <> 1 then
    MsgBox('The livery was not added: ' + ReasonOf(DLLGetLastError), mbError, MB_OK);
end;
