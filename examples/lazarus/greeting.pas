{ Prints what the program has to say: the moment of its build. }
unit Greeting;

{$mode objfpc}{$H+}

interface

procedure Greet;

implementation

uses
  BuildStamp;

procedure Greet;
begin
  WriteLn(BuildDate);
  WriteLn(BuildTime);
end;

end.
