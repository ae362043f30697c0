{ Prints the moment of its own build, taken from the stamp that zundate
  wrote just before the compiler ran: the project's "Execute before"
  command runs tools/zundate. The include names the stamp by its path
  from the project, where Lazarus's code tools find it too. }
program Hello;

{$mode objfpc}{$H+}

{$I tools/ZunDate.inc}

begin
  WriteLn(CompileDate);
  WriteLn(CompileTime);
end.
