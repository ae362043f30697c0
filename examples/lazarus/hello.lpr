{ Prints the moment of its own build, taken from the stamp that zundate
  wrote just before the compiler ran: the project's "Execute before"
  command runs tools/zundate, and tools is on its include path. }
program Hello;

{$mode objfpc}{$H+}

{$I ZunDate.inc}

begin
  WriteLn(CompileDate);
  WriteLn(CompileTime);
end.
