{ The moment of the build, from the stamp that zundate wrote just before
  the compiler ran. The stamp is included in the implementation alone,
  so that the interface never changes: a new stamp compiles this unit
  again, and no unit that uses it. }
unit BuildStamp;

{$mode objfpc}{$H+}

interface

function BuildDate: string;
function BuildTime: string;

implementation

{ Named by its path from the project, where Lazarus's code tools find it
  too. }
{$I tools/ZunDate.inc}

function BuildDate: string;
begin
  Result := CompileDate;
end;

function BuildTime: string;
begin
  Result := CompileTime;
end;

end.
