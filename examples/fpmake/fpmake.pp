{ Builds hello with fpmake: fpc fpmake.pp && ./fpmake build
  Every run of fpmake runs the project's zundate first, by its whole
  name on Windows, before fpmake looks at what to compile; "build"
  compiles every target, so that the program carries each build's stamp.
  ("./fpmake compile" compiles what is older than its sources and
  includes, by their ages in whole seconds: within a second of the last
  build it keeps the earlier stamp.) }
program fpmake;

{$mode objfpc}{$H+}

uses
  fpmkunit, SysUtils;

const
  Zundate = {$ifdef windows}'tools\zundate.exe'{$else}'tools/zundate'{$endif};

var
  P: TPackage;
  T: TTarget;
begin
  ExecuteProcess(ExtractFilePath(ParamStr(0)) + Zundate, '');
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
