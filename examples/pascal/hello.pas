{ Prints the moment of its own build, taken from the stamp that zundate
  wrote just before the compiler ran. }
program Hello;

uses
  SysUtils;

{ The stamp is a const section: it goes after the uses clause. Named by
  its path from this source, it is the project's own stamp, whatever
  ZunDate.inc lies in the current directory or beside this source. }
{$I tools/ZunDate.inc}

begin
  WriteLn(CompileDate);
  WriteLn(CompileTime);
end.
