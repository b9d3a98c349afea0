; fltsim.dll in an Inno Setup installer: a livery for one aircraft. The
; installer asks for the aircraft's folder (the one that holds
; aircraft.cfg), proposing the one it finds from the simulator's registry
; key; copies the texture folder there; adds the livery's variation; and
; its uninstaller deletes that variation again. A refused call shows why.
;
; The DLL is the 32-bit one (stdcall). Text goes as AnsiString, the 8-bit
; strings the DLL takes; boolean results are Byte (only the low byte counts),
; ReplaceIniItem and the two counts are Integer. DLLGetLastError reads the
; code the DLL sets (the README's table). LoadFltSimEntry takes a C++ record
; and has no Pascal declaration. The installer calls the DLL it carries
; (files:); the uninstaller, which carries nothing, the copy installed
; beside the livery ({app}, "uninstallonly"). tests/windows checks these
; declarations against the DLL's export table.

; Where your simulator records its folder: replace with its own key.
#define SimKey "Software\Example Simulator"
#define SimValue "SetupPath"
#define AircraftFolder "SimObjects\Airplanes\Example Jet"
#define LiveryTitle "Example Livery"

[Setup]
AppName=Example Livery
AppVersion=1.0
OutputBaseFilename=example_livery
; The folder asked for is the aircraft's own, which exists already.
DefaultDirName={code:FoundAircraftDir}
AppendDefaultDirName=no
DirExistsWarning=no
DisableDirPage=no
DisableProgramGroupPage=yes

[Messages]
SelectDirDesc=Which aircraft gets the livery?
SelectDirLabel3=Setup will add the livery to the aircraft in this folder: the one that holds aircraft.cfg.
SelectDirBrowseLabel=To continue, click Next. To choose another aircraft, click Browse.

[Files]
; Used by the installer (files:) and, installed, by the uninstaller.
Source: "fltsim.dll"; DestDir: "{app}"
Source: "texture.example\*"; DestDir: "{app}\texture.example"; Flags: recursesubdirs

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

function UninstallDeleteFltSimEntry(Path, Title: AnsiString): Byte;
  external 'DeleteFltSimEntry@{app}\fltsim.dll stdcall delayload uninstallonly';

const
  NotInTheFile = 1168;

// The aircraft's folder in the simulator the registry names; else the
// system drive, and the user browses.
function FoundAircraftDir(Param: String): String;
var
  Sim: String;
begin
  if RegQueryStringValue(HKCU, '{#SimKey}', '{#SimValue}', Sim) or
     RegQueryStringValue(HKLM, '{#SimKey}', '{#SimValue}', Sim) then
    Result := AddBackslash(Sim) + '{#AircraftFolder}'
  else
    Result := ExpandConstant('{sd}\');
end;

function AircraftCfg: String;
begin
  Result := ExpandConstant('{app}\aircraft.cfg');
end;

// A folder without aircraft.cfg is not an aircraft: the add would fail
// after the files were copied. (Silent installs pass here too, with /DIR=.)
function NextButtonClick(CurPageID: Integer): Boolean;
begin
  Result := True;
  if (CurPageID = wpSelectDir) and not FileExists(AddBackslash(WizardDirValue) + 'aircraft.cfg') then
  begin
    SuppressibleMsgBox('There is no aircraft.cfg in ' + WizardDirValue + '.' + #13#10 +
      'Choose the aircraft''s own folder.', mbError, MB_OK, IDOK);
    Result := False;
  end;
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
begin
  if CurStep <> ssPostInstall then Exit;
  if AddFltSimEntry(AircraftCfg, '{#LiveryTitle}', 'Example Jet', '', '', '', 'example', '', '',
      '', 'N1EX', 'Example', '1', '', 'Example', 'Jet', '{#LiveryTitle}', 'Airliner',
      'Example', '', 'An example livery', '', '', '', '1') <> 1 then
    SuppressibleMsgBox('The livery was not added: ' + ReasonOf(DLLGetLastError), mbError, MB_OK,
      IDOK);
end;

// Before the uninstaller removes the files: the variation goes, then the
// DLL is unloaded so that its file can go too.
procedure CurUninstallStepChanged(CurUninstallStep: TUninstallStep);
begin
  if CurUninstallStep <> usUninstall then Exit;
  if (UninstallDeleteFltSimEntry(AircraftCfg, '{#LiveryTitle}') <> 1) and
     (DLLGetLastError <> NotInTheFile) then
    SuppressibleMsgBox('The livery was not removed from aircraft.cfg: ' +
      ReasonOf(DLLGetLastError), mbError, MB_OK, IDOK);
  UnloadDLL(ExpandConstant('{app}\fltsim.dll'));
end;
