{ Prints the moment of its own build. The project's "Execute before"
  command, in each build mode, runs tools/zundate just before the
  compiler; the stamp goes into the unit BuildStamp. }
program Hello;

{$mode objfpc}{$H+}

uses
  Greeting;

begin
  Greet;
end.
