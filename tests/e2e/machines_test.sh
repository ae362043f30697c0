# The list of machine kinds, cmake/machines.txt, against what is written
# by hand elsewhere: the presets, and the documents that name the kinds.
# (The build, the packaging, the suites and the other tests read the list
# itself.) Usage: bash machines_test.sh CASE
. "$(dirname "$0")/lib.sh"

SOURCE=$(cd "$(dirname "$0")/../.." && pwd)

setup() { :; }

# Each kind has a configure, build, test and workflow preset of its
# preset's name, and each configure preset is a kind's.
case_presets() {
  command -v cmake >/dev/null || fail "cmake is missing"
  (cd "$SOURCE" && cmake --list-presets=all) >"$WORK/presets" 2>&1 ||
    fail "cmake --list-presets: $(cat "$WORK/presets")"
  local kind preset
  for kind in configure build test workflow; do
    sed -n "/^Available $kind presets:/,/^Available/s/^  \"\([^\"]*\)\".*/\1/p" \
      "$WORK/presets" >"$WORK/$kind"
    [ -s "$WORK/$kind" ] || fail "no $kind presets: $(cat "$WORK/presets")"
    for preset in $(machine_rows | awk '{ print $1 }'); do
      grep -qx -- "$preset" "$WORK/$kind" || fail "no $kind preset $preset for its kind"
    done
  done
  while read -r preset; do
    machine_rows | awk -v p="$preset" '$1 == p' | grep -q . ||
      fail "the configure preset $preset is no kind of $MACHINES_LIST"
  done <"$WORK/configure"
}

# The names a document may give kind ROW (a line of the list): its
# program, and its archive.
kind_names() {
  local program=$2
  if [ "$program" = zundate.exe ]; then
    printf '%s\n' "$program" "zundate-$(project_version)-win32.zip"
  else
    printf '%s\n' "$program" "zundate-$(project_version)-${program#zundate-}.tar.gz"
  fi
}

# The paragraphs of DOCUMENT, each on one line: a Markdown file's blocks
# between blank lines, a manual page's between its paragraph and section
# macros.
paragraphs() {
  case $1 in
    *.1) awk '/^\.(Pp|Sh|Ss|Bl|El|It)( |$)/ { print line; line = ""; next } { line = line " " $0 } END { print line }' "$1" ;;
    *) awk '/^$/ { print line; line = ""; next } { line = line " " $0 } END { print line }' "$1" ;;
  esac
}

# The documents that tell users which machine runs what, the README and
# the manual page, name every kind's program; none of them, HACKING.md
# neither, names a Linux program that the list lacks, but in the line the
# script prints where a machine has none ("... is missing"); and every
# paragraph of theirs that names two kinds, by program or archive, is a
# list of them all.
case_documents() {
  local document program name paragraph row kinds missing
  for document in README.md doc/zundate.1; do
    for program in $(machine_rows | awk '{ print $2 }'); do
      grep -qF -- "$program" "$SOURCE/$document" || fail "$document does not name $program"
    done
  done
  for document in README.md HACKING.md doc/zundate.1; do
    for name in $(grep -v 'is missing' "$SOURCE/$document" | grep -oE 'zundate-linux-[a-z0-9_]+' | sort -u); do
      machine_rows | awk -v p="$name" '$2 == p' | grep -q . ||
        fail "$document names $name, which is no kind of $MACHINES_LIST"
    done
    while IFS= read -r paragraph; do
      kinds=0 missing=""
      while IFS= read -r row; do
        # shellcheck disable=SC2086
        if grep -qF -f <(kind_names $row) <<<"$paragraph"; then
          kinds=$((kinds + 1))
        else
          missing+=" ${row%% *}"
        fi
      done < <(machine_rows)
      [ "$kinds" -lt 2 ] || [ -z "$missing" ] ||
        fail "$document lists kinds without$missing in: ${paragraph:0:300}"
    done < <(paragraphs "$SOURCE/$document")
  done
}

# The script's table, packaging/zundate, is the list's: each Linux kind's
# kernel names run its program there and nowhere else, and a kernel of a
# kind's "also" runs its program where the copy lacks the kernel's own. (A
# native build on a machine of a name the list lost stops at configure.)
case_script_table() {
  local script=$SOURCE/packaging/zundate preset program machines also names kind script_also
  awk '/^ +case \$machine in$/ { inside = 1; next } inside && /^ +esac$/ { exit }
    inside && /kind=[a-z0-9_]+/ && !/^ +\*\)/ {
      arm = $0; sub(/\).*/, "", arm); gsub(/[ |]+/, ",", arm); sub(/^,/, "", arm)
      match($0, /kind=[a-z0-9_]+/); kind = substr($0, RSTART + 5, RLENGTH - 5)
      also = "-"; if (match($0, /also=\$tools\/zundate-linux-[a-z0-9_]+/)) also = substr($0, RSTART + 26, RLENGTH - 26)
      print kind, arm, also }' "$script" >"$WORK/table"
  [ -s "$WORK/table" ] || fail "no table of kernel names in $script"
  while read -r preset program machines also _; do
    [[ $program == zundate-linux-* ]] || continue
    kind=${program#zundate-linux-}
    names=$(awk -v k="$kind" '$1 == k { print $2 }' "$WORK/table")
    # A kind whose one kernel name is its own needs no arm: the script's
    # last, "*) kind=$machine", runs it.
    [ -n "$names" ] || [ "$machines" != "$kind" ] || names=$kind
    [ "$(tr ',' '\n' <<<"$names" | sort | tr '\n' ' ')" = "$(tr ',' '\n' <<<"$machines" | sort | tr '\n' ' ')" ] ||
      fail "the script runs $program for ${names:-no kernel name}; the list says $machines"
    script_also=$(awk -v k="$kind" '$3 == k { print $2 }' "$WORK/table" | tr '\n' ',' | sed 's/,$//')
    [ "${script_also:--}" = "$also" ] ||
      fail "the script runs $program also for ${script_also:-no kernel}; the list says $also"
  done < <(machine_rows)
  awk '{ print $1 }' "$WORK/table" | while read -r kind; do
    machine_rows | awk -v p="zundate-linux-$kind" '$2 == p' | grep -q . ||
      fail "the script runs zundate-linux-$kind, which is no kind of $MACHINES_LIST"
  done
}

# A native build knows its processor by the kernel's name (i686, armv8l),
# a cross build by its toolchain file's (i386, arm): each names its program
# by its kind of the list, as the build itself works it out.
case_program_names() {
  command -v cmake >/dev/null || fail "cmake is missing"
  local preset program machines processor
  while read -r preset program machines _; do
    if [ "$program" = zundate.exe ]; then
      set -- windows
    else
      set -- ${machines//,/ } "${program#zundate-linux-}"
      [ "$1" != - ] || shift
    fi
    for processor; do
      cat >"$WORK/ask.cmake" <<ASK
include("$SOURCE/cmake/machines.cmake")
zundate_machine_of("$processor" row)
zundate_machine_column("\${row}" program program)
message("\${program}")
ASK
      [ "$(cmake -P "$WORK/ask.cmake" 2>&1)" = "$program" ] ||
        fail "a build for $processor names its program $(cmake -P "$WORK/ask.cmake" 2>&1), not $program"
    done
  done < <(machine_rows)
  cat >"$WORK/ask.cmake" <<ASK
include("$SOURCE/cmake/machines.cmake")
zundate_machine_of(s390x row)
ASK
  ! cmake -P "$WORK/ask.cmake" >"$WORK/out" 2>&1 &&
    tr -s ' \n' ' ' <"$WORK/out" | grep -q "No machine kind in .* for the processor 's390x'" ||
    fail "a kind the list lacks: $(cat "$WORK/out")"
}

e2e_main "$@"
