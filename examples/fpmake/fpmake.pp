{ Builds hello with fpmake: fpc fpmake.pp && ./fpmake build
  Every run of fpmake runs the project's zundate first, before fpmake
  looks at what to compile, and the program depends on the stamp, so that
  "./fpmake compile", which compiles only what changed, compiles it again
  for every new stamp. }
program fpmake;

{$mode objfpc}{$H+}

uses
  fpmkunit, SysUtils;

var
  P: TPackage;
  T: TTarget;
begin
  ExecuteProcess(ExtractFilePath(ParamStr(0)) + 'tools/zundate', '');
  with Installer do
  begin
    P := AddPackage('hello');
    P.Version := '1.0.0';
    P.IncludePath.Add('tools');
    T := P.Targets.AddProgram('hello.pas');
    T.Dependencies.AddInclude('ZunDate.inc');
    Run;
  end;
end.
