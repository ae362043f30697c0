@echo off
rem Checks this tools\ against the release it came from: each file that
rem zundate.sha256 beside it lists and that is here, by certutil, which
rem every Windows has. It prints "tools/NAME: OK" or "tools/NAME: FAILED"
rem for each, as sha256sum -c does; the status is 1 where one failed or
rem none was here. Run it from any folder: tools\zundate-check.cmd
setlocal
set "tools=%~dp0"
set failed=0
set checked=0
for /f "usebackq tokens=1-3 delims=/ " %%a in ("%tools%zundate.sha256") do call :check %%a %%c
if %checked%==0 goto none
exit /b %failed%

:none
echo zundate-check: none of the files zundate.sha256 lists is in %tools%
exit /b 1

rem The file NAME (%2) against the sum SUM (%1), where it is here: the sum
rem is certutil's second line, its blanks removed (Windows 7 has them).
:check
if not exist "%tools%%~2" exit /b 0
set sum=
for /f "skip=1 delims=" %%h in ('certutil -hashfile "%tools%%~2" SHA256') do if not defined sum set "sum=%%h"
set "sum=%sum: =%"
set /a checked+=1
if /i "%sum%"=="%~1" goto ok
echo tools/%~2: FAILED
set failed=1
exit /b 0
:ok
echo tools/%~2: OK
exit /b 0
