#!/bin/bash
# Measures what one run of zundate costs, side by side with the floor (a
# static C program making the job's own calls and nothing else), the floor
# of a dynamic build, and what a user might write instead, with no locale
# set and under fi_FI.UTF-8.
#
# Usage: bash bench/run.sh [--quick] [--zundate PATH] [--out FILE] [--dir DIR]
#   Builds the default preset's zundate unless given one, and writes the
#   table as Markdown to bench/RESULTS.md (in quick mode, to the temporary
#   directory only, unless --out names a file).
#   --quick: few timed runs, for checking that the table still comes out.
#   --dir: where the programs run and write their stamps (default: a new
#   directory under $TMPDIR or /tmp).
set -euo pipefail

BENCH=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$BENCH")
QUICK=0
ZUNDATE=""
OUT=""
DIR=${TMPDIR:-/tmp}
while [ $# -gt 0 ]; do
  case $1 in
    --quick) QUICK=1 ;;
    --zundate) ZUNDATE=$2; shift ;;
    --out) OUT=$2; shift ;;
    --dir) DIR=$2; shift ;;
    *) echo "usage: bash bench/run.sh [--quick] [--zundate PATH] [--out FILE] [--dir DIR]" >&2; exit 2 ;;
  esac
  shift
done
for tool in gcc valgrind strace /usr/bin/time python3 localedef; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (bash .ci/install-packages)" >&2; exit 1; }
done

WORK=$(mktemp -d "$DIR/zundate-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
if [ "$QUICK" -eq 1 ]; then
  WARMUP=3 RUNS=20 SAMPLES=3
else
  WARMUP=50 RUNS=1000 SAMPLES=21
fi
if [ -z "$OUT" ]; then
  if [ "$QUICK" -eq 1 ]; then
    OUT=$WORK/RESULTS.md
  else
    OUT=$BENCH/RESULTS.md
  fi
fi

if [ -z "$ZUNDATE" ]; then
  ZUNDATE=$ROOT/build/default/zundate
  (cd "$ROOT" && cmake --preset default >/dev/null &&
    cmake --build --preset default --target zundate >/dev/null)
fi
ZUNDATE=$(realpath "$ZUNDATE")

# Each program runs from a directory of its own, where its stamp lands,
# and is named from there: no command holds the work directory's path,
# which may have a space.
PYTHON=$(command -v /usr/bin/python3 python3 | head -n 1)
NAMES=(floor dynamic_floor static empty_then_write write_in_place zundate bare_shell script sh python3)
declare -A COMMAND LABEL
for name in "${NAMES[@]}"; do mkdir -p "$WORK/$name"; done
gcc -O2 -static -o "$WORK/floor/floor" "$BENCH/floor.c"
gcc -O2 -o "$WORK/dynamic_floor/setlocale_only" "$BENCH/setlocale_only.c"
gcc -O2 -static -o "$WORK/static/nothing" "$BENCH/nothing.c"
gcc -O2 -o "$WORK/empty_then_write/empty_then_write" "$BENCH/empty_then_write.c"
gcc -O2 -o "$WORK/write_in_place/write_in_place" "$BENCH/write_in_place.c"
cp "$ZUNDATE" "$WORK/zundate/zundate"
# tools/ as a project has it: the script, which runs this machine's
# program; and beside it the cost of any shell that runs it, a bare
# sh -c 'exec PROGRAM'.
# This machine's program name, from the list of machine kinds.
program=$(awk -v m="$(uname -m)" '!/^#/ && index("," $3 ",", "," m ",") { print $2 }' "$ROOT/cmake/machines.txt")
[ -n "$program" ] || { echo "bench: no machine kind for $(uname -m) in cmake/machines.txt" >&2; exit 1; }
cp "$ROOT/packaging/zundate" "$WORK/script/zundate"
cp "$ZUNDATE" "$WORK/script/$program"
cp "$ZUNDATE" "$WORK/bare_shell/$program"
cp "$BENCH/zundate.sh" "$WORK/sh/zundate.sh"
cp "$BENCH/zundate.py" "$WORK/python3/zundate.py"
# Each command's words, separated by "|".
COMMAND=([floor]="./floor" [dynamic_floor]="./setlocale_only" [static]="./nothing"
  [empty_then_write]="./empty_then_write" [write_in_place]="./write_in_place"
  [zundate]="./zundate" [bare_shell]="/bin/sh|-c|exec ./$program" [script]="./zundate"
  [sh]="/bin/sh|./zundate.sh" [python3]="$PYTHON|./zundate.py")
LABEL=([floor]="floor: the job's own calls, gcc -O2 -static"
  [dynamic_floor]="dynamic floor: setlocale only, gcc -O2"
  [static]="do-nothing, gcc -O2 -static (for information)"
  [empty_then_write]="dynamic floor + empty, then write (for information)"
  [write_in_place]="dynamic floor + write in place, then trim (for information)"
  [zundate]="zundate (default preset, Release)"
  [bare_shell]="sh -c 'exec PROGRAM', a bare shell (for information)"
  [script]="tools/zundate, the script that runs the program"
  [sh]="sh script with date(1)" [python3]="python3 script")

mkdir -p "$WORK/locales"
localedef -i fi_FI -f UTF-8 "$WORK/locales/fi_FI.UTF-8" >/dev/null 2>&1 || true
[ -f "$WORK/locales/fi_FI.UTF-8/LC_TIME" ] || { echo "bench: localedef made no fi_FI.UTF-8" >&2; exit 1; }

# Runs the rest in a clean environment, no locale or fi_FI.UTF-8, from
# program NAME's own directory, where the file-work rows write their stamps.
# Its output goes to $WORK/tool.log, shown if it fails.
in_setting() {
  local setting=$1 name=$2
  shift 2
  cd "$WORK/$name"
  local settings=()
  [ "$setting" = none ] || settings=(LOCPATH="$WORK/locales" LC_ALL=fi_FI.UTF-8)
  env -i PATH=/usr/bin:/bin "${settings[@]}" "$@" >"$WORK/tool.log" 2>&1 || {
    echo "bench: $1 failed for $name ($setting):" >&2
    cat "$WORK/tool.log" >&2
    exit 1
  }
}

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The words of program NAME's command, in WORDS.
command_words() { IFS='|' read -ra WORDS <<<"${COMMAND[$1]}"; }

# Instructions of the whole process and every child (callgrind "I refs"),
# also of each image a process replaces by exec (the shell before the
# program it runs).
instructions() {
  local dir=$WORK/callgrind.$RANDOM
  mkdir "$dir"
  command_words "$2"
  in_setting "$1" "$2" valgrind --tool=callgrind --trace-children=yes --dump-before=execve \
    --callgrind-out-file="$dir/out.%p" "${WORDS[@]}"
  cat "$dir"/out.* | awk '/^summary:/ { sum += $2 } END { print sum }'
}

# Starts every program in turn, one run of each at a time, RUNS times
# after WARMUP rounds, so that a slow spell of a shared machine falls on
# all of them alike: $WORK/wall.SETTING holds a line per round, a column
# per program.
measure_wall_times() {
  local name commands=()
  for name in "${NAMES[@]}"; do commands+=("$WORK/$name" "${COMMAND[$name]}"); done
  in_setting "$1" floor "$PYTHON" "$BENCH/in_turn.py" "$RUNS" "$WARMUP" "$WORK/wall.$1" "${commands[@]}"
}

# The column of program NAME in the wall times.
column_of() {
  local i
  for i in "${!NAMES[@]}"; do [ "${NAMES[$i]}" != "$1" ] || echo $((i + 1)); done
}

# The median wall time of program NAME in milliseconds.
wall_time() { awk -v c="$(column_of "$2")" '{ print $c }' "$WORK/wall.$1" | median; }

# The median, over the rounds, of NAME's wall time to OTHER's in the same
# round: the ratio of the wall time column.
wall_ratio() {
  awk -v a="$(column_of "$2")" -v b="$(column_of "$3")" '{ print $a / $b }' "$WORK/wall.$1" |
    median | awk '{ printf "%.2f", $1 }'
}

# The peak resident memory in kB (the median of a few runs).
peak_memory() {
  local i
  command_words "$2"
  for ((i = 0; i < SAMPLES; i++)); do
    in_setting "$1" "$2" /usr/bin/time -v -o "$WORK/time.txt" "${WORDS[@]}"
    awk -F: '/Maximum resident set size/ { print $2 + 0 }' "$WORK/time.txt"
  done | median
}

# The system calls of the whole process and every child.
system_calls() {
  command_words "$2"
  in_setting "$1" "$2" strace -f -c -o "$WORK/strace.txt" "${WORDS[@]}"
  awk '$NF == "total" { print $4 }' "$WORK/strace.txt"
}

FIGURES=(instructions wall_time peak_memory system_calls)
HEADINGS=("instructions" "wall time, median" "peak memory" "system calls")
UNITS=("" " ms" " kB" "")
# Instructions and wall time at most this much of the floor's. Peak
# memory has a target of its own in kB: the floor's own moves from run to
# run with how the kernel maps its pages, and a ratio to it with it.
LIMITS=(1.10 1.10 "" "")
MEMORY_LIMIT_KB=900
# ... and the wall time at most this much of the dynamic floor's.
DYNAMIC_WALL_LIMIT=0.85
# ... and the script's wall time at most this much of the bare shell's.
SCRIPT_WALL_LIMIT=1.10
declare -A VALUE
SETTINGS=(none fi_FI.UTF-8)
for setting in "${SETTINGS[@]}"; do
  measure_wall_times "$setting"
  for name in "${NAMES[@]}"; do
    for figure in "${FIGURES[@]}"; do
      VALUE[$setting.$name.$figure]=$("$figure" "$setting" "$name")
      [ -n "${VALUE[$setting.$name.$figure]}" ] || { echo "bench: no $figure for $name" >&2; exit 1; }
    done
  done
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# FIGURE of program NAME as a ratio to OTHER's in SETTING; for the wall
# time, round by round.
figure_ratio() {
  local setting=$1 name=$2 other=$3 figure=$4
  if [ "$figure" = wall_time ]; then
    wall_ratio "$setting" "$name" "$other"
  else
    ratio "${VALUE[$setting.$name.$figure]}" "${VALUE[$setting.$other.$figure]}"
  fi
}
over() { awk -v r="$1" -v l="$2" 'BEGIN { exit !(r > l) }'; }
shown() { awk -v v="$1" 'BEGIN { if (v == int(v)) printf "%d", v; else printf "%.3f", v }'; }

# The table, and whether zundate meets its targets.
{
  echo "# zundate's cost, as ratios to the floor"
  echo
  echo "Measured by \`bash bench/run.sh$([ "$QUICK" -eq 1 ] && echo " --quick")\` on $(date -u '+%Y-%m-%d'), $(uname -m), $(nproc) CPUs,"
  # stat -f names one magic number for ext2, ext3 and ext4: ask the mount table.
  echo "with the stamps on $(df --output=fstype "$WORK" | tail -n 1)."
  echo "Each cell is the ratio to the floor in the same run, then the figure itself; peak memory"
  echo "is the figure itself, in kB, beside the floor's row."
  echo "Instructions: valgrind --tool=callgrind \"I refs\", children and exec'd images included."
  echo "Wall time: the median of $RUNS rounds, after $WARMUP, each starting every program once in turn"
  echo "(bench/in_turn.py); its ratio is the median of the ratios to the floor's run of the same round."
  echo "Peak memory: /usr/bin/time -v, maximum resident set size. System calls: strace -c -f."
  short=()
  for setting in "${SETTINGS[@]}"; do
    echo
    if [ "$setting" = none ]; then echo "## No locale variables set"; else echo "## LC_ALL=$setting"; fi
    echo
    echo "| program | ${HEADINGS[0]} | ${HEADINGS[1]} | ${HEADINGS[2]} | ${HEADINGS[3]} |"
    echo "|---|---|---|---|---|"
    for name in "${NAMES[@]}"; do
      row="| ${LABEL[$name]} |"
      for i in "${!FIGURES[@]}"; do
        value=${VALUE[$setting.$name.${FIGURES[$i]}]}
        if [ "${FIGURES[$i]}" = peak_memory ]; then
          row+=" $(shown "$value")${UNITS[$i]} |"
        else
          row+=" $(figure_ratio "$setting" "$name" floor "${FIGURES[$i]}") ($(shown "$value")${UNITS[$i]}) |"
        fi
      done
      echo "$row"
    done
    echo
    script_wall=$(figure_ratio "$setting" script bare_shell wall_time)
    echo "tools/zundate against the bare shell that runs the same program:" \
      "$script_wall of its wall time," \
      "$(figure_ratio "$setting" script bare_shell system_calls) of its system calls."
    ! over "$script_wall" "$SCRIPT_WALL_LIMIT" ||
      short+=("the script's wall time over $SCRIPT_WALL_LIMIT of the bare shell's ($setting)")
    for i in "${!FIGURES[@]}"; do
      figure=${FIGURES[$i]}
      mine=${VALUE[$setting.zundate.$figure]}
      if [ -n "${LIMITS[$i]}" ] && over "$(figure_ratio "$setting" zundate floor "$figure")" "${LIMITS[$i]}"; then
        short+=("${HEADINGS[$i]} over ${LIMITS[$i]} ($setting)")
      fi
      if [ "$figure" = peak_memory ] && over "$mine" "$MEMORY_LIMIT_KB"; then
        short+=("${HEADINGS[$i]} over $MEMORY_LIMIT_KB kB ($setting)")
      fi
      if [ "$figure" = wall_time ] && over "$(figure_ratio "$setting" zundate dynamic_floor "$figure")" "$DYNAMIC_WALL_LIMIT"; then
        short+=("${HEADINGS[$i]} over $DYNAMIC_WALL_LIMIT of the dynamic floor ($setting)")
      fi
      for peer in sh python3; do
        awk -v a="$mine" -v b="${VALUE[$setting.$peer.$figure]}" 'BEGIN { exit !(a >= b) }' &&
          short+=("${HEADINGS[$i]} not below $peer ($setting)")
      done
    done
  done
  echo
  echo "Targets: instructions and wall time at most ${LIMITS[0]} times the floor, peak memory"
  echo "at most $MEMORY_LIMIT_KB kB, wall time at most $DYNAMIC_WALL_LIMIT times the dynamic floor's,"
  echo "and below both peers on every figure; the script's wall time at most $SCRIPT_WALL_LIMIT times the bare shell's."
  if [ ${#short[@]} -eq 0 ]; then
    echo "All met in this run."
  else
    echo "Short in this run: $(IFS=';'; echo "${short[*]}" | sed 's/;/; /g')."
  fi
} >"$OUT"
cat "$OUT"
