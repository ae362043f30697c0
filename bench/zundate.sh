#!/bin/sh
# What a user might write instead: the same four lines, by date(1), beside
# this script.
{
  printf '{- ZunDate.inc -}\r\nconst\r\n'
  printf "  CompileDate = '%s';\r\n" "$(date '+%m %d %Y')"
  printf "  CompileTime = '%s';\r\n" "$(date '+%H:%M:%S')"
} >"${0%/*}/ZunDate.inc"
