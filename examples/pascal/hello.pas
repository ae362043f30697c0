{ Prints the moment of its own build, taken from the stamp that zundate
  wrote just before the compiler ran. }
program Hello;

{$I ZunDate.inc}

begin
  WriteLn(CompileDate);
  WriteLn(CompileTime);
end.
