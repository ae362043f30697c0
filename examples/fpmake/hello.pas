{ Prints the moment of its own build, taken from the stamp that zundate
  wrote just before the compiler ran. }
program Hello;

uses
  SysUtils;

{ The stamp is a const section: it goes after the uses clause. }
{$I ZunDate.inc}

begin
  WriteLn(CompileDate);
  WriteLn(CompileTime);
end.
