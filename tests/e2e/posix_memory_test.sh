# The Linux program under address space and data limits: every run
# stamps as without a limit, or reports where the room for loading its
# locale or zone is not there.
# Usage: bash posix_memory_test.sh ZUNDATE TEST_BUILD MEMFD_START LIMITED_START DYNAMIC CASE
# (posix.sh says what each is).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/namespaces.sh"
. "$(dirname "$0")/posix.sh"

# Makes in $WORK/time-settings what the roots' time settings are made of,
# once: fi_FI.UTF-8, compiled; a locale whose LC_TIME file is large, for
# the room beside the archive (long names, and a hundred alternative
# digits: localedef takes no name much longer than these); and a zone of
# 16000 transitions (over 128 KiB, which the C library maps apart).
make_time_settings() {
  local settings=$WORK/time-settings months=(Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec) i
  mkdir -p "$settings/zoneinfo"
  localedef -i fi_FI -f UTF-8 "$settings/fi_FI.UTF-8" >/dev/null 2>&1
  [ -s "$settings/fi_FI.UTF-8/LC_TIME" ] || fail "localedef made no fi_FI.UTF-8"
  local long key count
  long=$(printf 'x%.0s' $(seq 50))
  {
    printf 'comment_char %%\nescape_char /\nLC_TIME\n'
    for key in abday:7 day:7 abmon:12 mon:12 alt_digits:100; do
      printf '%s "%s"' "${key%:*}" "$long"
      for ((count = 1; count < ${key#*:}; count++)); do printf ';/\n"%s"' "$long"; done
      echo
    done
    printf 'd_t_fmt "%%a %%d %%b %%Y %%T"\nd_fmt "%%d.%%m.%%Y"\nt_fmt "%%H.%%M.%%S"\n'
    printf 'am_pm "AM";"PM"\nt_fmt_ampm "%%I:%%M:%%S %%p"\nEND LC_TIME\n'
  } >"$WORK/big.src"
  localedef -c -i "$WORK/big.src" -f UTF-8 "$settings/big" >/dev/null 2>&1
  [ "$(stat -c %s "$settings/big/LC_TIME")" -gt 32768 ] || fail "the big LC_TIME is small"
  {
    echo "Zone Big/Zone 0:00 - LMT 1900"
    for ((i = 0; i < 16000; i++)); do
      echo "  $((1 + i % 2)):00 - T$((1 + i % 2))X $((1901 + i / 336)) ${months[i / 28 % 12]} $((1 + i % 28))"
    done
    echo "  3:00 - CCC"
  } >"$WORK/big.zi"
  zic -d "$settings/zoneinfo" "$WORK/big.zi" || fail "zic made no zone"
  [ "$(stat -c %s "$settings/zoneinfo/Big/Zone")" -gt 131072 ] || fail "the big zone is small"
}

# Makes in ROOT what a system keeps for the C library's time settings,
# from make_time_settings: fi_FI.UTF-8 in a locale archive that holds it
# alone, or, with LOCALES "dirs", as a directory of /usr/lib/locale and no
# archive; fi_FI.UTF-8 in directories for LOCPATH, by its name and by the
# shortest name the C library falls back to; the large locale; two zones
# and the large one; the alias table; and an /etc/localtime that names no
# file.
make_time_settings_root() {
  local root=$1 locales=$2 settings=$WORK/time-settings
  mkdir -p "$root/usr/lib/locale" "$root/usr/share/zoneinfo/Europe" \
    "$root/usr/share/zoneinfo/Asia" "$root/usr/share/locale" "$root/etc" \
    "$root/locales" "$root/short" "$root/big"
  if [ "$locales" = archive ]; then
    localedef --prefix="$root" --add-to-archive "$settings/fi_FI.UTF-8" >/dev/null 2>&1
    [ -s "$root/usr/lib/locale/locale-archive" ] || fail "localedef made no archive"
  else
    cp -r "$settings/fi_FI.UTF-8" "$root/usr/lib/locale/fi_FI.utf8"
  fi
  cp -r "$settings/fi_FI.UTF-8" "$root/locales/fi_FI.UTF-8"
  cp -r "$settings/fi_FI.UTF-8" "$root/short/fi"
  cp -r "$settings/big" "$root/big/big"
  cp /usr/share/zoneinfo/Europe/Helsinki "$root/usr/share/zoneinfo/Europe/"
  cp /usr/share/zoneinfo/Asia/Tokyo "$root/usr/share/zoneinfo/Asia/"
  cp -r "$settings/zoneinfo/Big" "$root/usr/share/zoneinfo/"
  [ ! -e /usr/share/locale/locale.alias ] || cp -L /usr/share/locale/locale.alias "$root/usr/share/locale/"
  ln -s /usr/share/zoneinfo/Nowhere "$root/etc/localtime"
}

# Makes the two roots of a sweep under $WORK, root-archive and root-dirs:
# fi_FI.UTF-8 in the locale archive, and in a directory of
# /usr/lib/locale with no archive at all. Sets ARCHIVE_KIB to the size of
# the archive, and MAPPED_KIB to as much of it as this machine's C library
# maps to load a locale from it: the whole archive on a 64-bit system, on
# a 32-bit one a first window of 2 MiB and the locale's data apart, at
# most the archive again.
make_sweep_roots() {
  native_only "the limit would be the emulator's"
  static_only
  needs_root "it runs the program in roots of its own"
  local locales root
  make_time_settings
  for locales in archive dirs; do
    root=$WORK/root-$locales
    mkdir -p "$root/tools" "$root/proc"
    cp "$ZUNDATE" "$root/tools/zundate"
    cp "$LIMITED_START" "$root/limited_start"
    make_time_settings_root "$root" "$locales"
  done
  ARCHIVE_KIB=$(($(stat -c %s "$WORK/root-archive/usr/lib/locale/locale-archive") / 1024))
  MAPPED_KIB=$ARCHIVE_KIB
  if LC_ALL=C readelf -h "$ZUNDATE" | grep -qE 'Class: +ELF32$'; then
    MAPPED_KIB=$((ARCHIVE_KIB + (ARCHIVE_KIB < 2048 ? ARCHIVE_KIB : 2048)))
  fi
}

# The settings of a sweep: the name, the root, whether a report may come
# (where a locale other than C or POSIX is named, or a zone may run
# short), the zone date(1) shows, the separator, and the variables
# (LC_ALL before LC_TIME before LANG, an empty LOCPATH or LC_ALL as
# none). The fallback rows are found by names the C library derives:
# fi_FI.UTF-8@euro, and a directory "fi" for fi_FI.UTF-8.
SETTINGS=$(cat <<'TABLE'
fi_FI      archive yes Europe/Helsinki  .  LC_ALL=fi_FI.UTF-8 TZ=Europe/Helsinki
missing    archive yes Asia/Tokyo       :  LANG=en_US.UTF-8 TZ=Asia/Tokyo
c_zone     archive yes Asia/Tokyo       :  LC_ALL=C TZ=Asia/Tokyo
no_zone    archive no  UTC              :  LC_ALL=C TZ=Nowhere/City
posix_tz   archive no  <+0545>-5:45     :  LC_ALL=POSIX LANG=fi_FI.UTF-8 TZ=<+0545>-5:45
empty_all  archive no  <+0545>-5:45     :  LC_ALL= LANG=C TZ=<+0545>-5:45
no_locale  archive no  <+0545>-5:45     :  TZ=<+0545>-5:45
posix_fi   archive yes <+0545>-5:45     .  LOCPATH= LC_ALL=fi_FI.UTF-8 TZ=<+0545>-5:45
dangling   archive no  UTC              :  LC_ALL=C LC_TIME=fi_FI.UTF-8
big_zone   archive yes big              :  LC_ALL=C TZ=/usr/share/zoneinfo/Big/Zone
locpath    archive yes <+0545>-5:45     .  LOCPATH=/locales LC_TIME=fi_FI.UTF-8 TZ=<+0545>-5:45
modifier   archive yes <+0545>-5:45     .  LOCPATH=/locales LC_ALL=fi_FI.UTF-8@euro TZ=<+0545>-5:45
short      archive yes <+0545>-5:45     .  LOCPATH=/short LC_ALL=fi_FI.UTF-8 TZ=<+0545>-5:45
big_time   archive yes <+0545>-5:45     .  LOCPATH=/big LC_ALL=big TZ=<+0545>-5:45
directory  dirs    yes <+0545>-5:45     .  LC_ALL=fi_FI.UTF-8 TZ=<+0545>-5:45
dir_modifier dirs  yes <+0545>-5:45     .  LANG=fi_FI.utf8@x TZ=<+0545>-5:45
dir_missing  dirs  yes <+0545>-5:45     :  LANG=de_DE.UTF-8 TZ=<+0545>-5:45
TABLE
)

# Under an address space or data limit, with any locale and zone setting,
# present or missing, a run writes the stamp an unlimited run writes, or
# ends in the report with an empty stamp only where memory kept a setting
# from loading: never for a setting that loads nothing, and for one that
# does only below every limit at which it stamps. (A run the kernel ends
# before main has begun no stamp.) Runs each setting of $SETTINGS (those
# named ROW..., if any) in its root under each limit of $WORK/limits, a
# line "KIND KIB" each: none, as (soft and hard), soft-as (the soft limit
# alone, the hard one unlimited) or data.
sweep_the_limits() {
  if [ $# -eq 0 ]; then
    printf '%s\n' "$SETTINGS" >"$WORK/settings"
  else
    printf '%s\n' "$SETTINGS" | grep -E "^($(IFS='|'; echo "$*")) " >"$WORK/settings"
  fi
  # Each run of a root's rows in that root: its status, the moment around
  # it in the row's zone (by bash itself, from the precise clock), its
  # stamp and its output, under $WORK/runs.
  cat >"$WORK/sweep.sh" <<'SWEEP'
set -u
work=$1 locales=$2 chroot=$(command -v chroot)
mkdir -p "$work/runs"
while read -r name root _ zone _ settings; do
  [ "$root" = "$locales" ] || continue
  [ "$zone" = big ] && zone=/proc/usr/share/zoneinfo/Big/Zone
  while read -r kind kib; do
    out=$work/runs/$name.$kind.$kib
    rm -f /proc/tools/ZunDate.inc
    TZ=$zone printf '%(%Y %m %d %H:%M:%S)T\n' "${EPOCHREALTIME%.*}" >"$out.before"
    # shellcheck disable=SC2086
    env -i $settings "$chroot" /proc /limited_start "$kind" "$kib" /tools/zundate \
      >"$out.stdout" 2>"$out.stderr" </dev/null
    echo $? >"$out.status"
    TZ=$zone printf '%(%Y %m %d %H:%M:%S)T\n' "${EPOCHREALTIME%.*}" >"$out.after"
    [ ! -e /proc/tools/ZunDate.inc ] || cp /proc/tools/ZunDate.inc "$out.inc"
  done <"$work/limits"
done <"$work/settings"
SWEEP
  local locales
  for locales in archive dirs; do
    grep -q "^[^ ]* *$locales " "$WORK/settings" || continue
    with_root "$WORK/root-$locales" bash "$WORK/sweep.sh" "$WORK" "$locales" ||
      fail "the sweep did not run in the $locales root"
  done
  local name may zone sep kind kib out status stamped reported
  while read -r name _ may zone sep _; do
    [ "$zone" != big ] || zone=$WORK/root-archive/usr/share/zoneinfo/Big/Zone
    for kind in none as soft-as data; do
      grep -q "^$kind " "$WORK/limits" || continue
      echo "checking $name under $kind limits"
      # The limits of this row and kind, highest first: below the first
      # that reported, none may stamp.
      stamped="" reported=""
      while read -r kib; do
        out=$WORK/runs/$name.$kind.$kib
        status=$(cat "$out.status")
        case $status in
          0)
            [ ! -s "$out.stdout" ] && [ ! -s "$out.stderr" ] ||
              fail "$name, $kind $kib KiB: output: $(cat "$out.stdout" "$out.stderr")"
            expect_stamp_of_now "$out.inc" "$sep" "$(cat "$out.before")" "$(cat "$out.after")"
            [ -z "$reported" ] || fail "$name, $kind $kib KiB: stamped, though $reported KiB reported"
            stamped=$kib ;;
          1)
            [ "$may" = yes ] || fail "$name, $kind $kib KiB: a report, for a setting that loads nothing"
            reported=${reported:-$kib}
            od -An -c "$out.stderr" | tr -d ' \n' | grep -qxE "$MEMORY_REPORT" ||
              fail "$name, $kind $kib KiB: report is $(od -c "$out.stderr" | head -5)"
            expect_emptied_stamp "$out.inc" "$name, $kind $kib KiB" ;;
          *)
            [ ! -e "$out.inc" ] || fail "$name, $kind $kib KiB: status $status left a stamp" ;;
        esac
      done < <(awk -v k="$kind" '$1 == k { print $2 }' "$WORK/limits" | sort -rn)
      [ -n "$stamped" ] || fail "$name: no run stamped under $kind limits"
      echo "$name $kind: reports up to ${reported:-no} KiB" >>"$WORK/bands"
    done
  done <"$WORK/settings"
  cat "$WORK/bands"
  # The sweep reaches the band where the archive does not fit.
  ! grep -q '^fi_FI ' "$WORK/settings" || grep -qx 1 "$WORK"/runs/fi_FI.as.*.status ||
    fail "no limit kept fi_FI.UTF-8 from loading"
}

# The whole sweep of SETTING (a row of $SETTINGS): unlimited first;
# address space page by page where the program starts, then by 64 KiB
# past the archive as it is mapped, the soft limit alone at every other
# of those steps; data page by page over the heap. A case for each
# setting, memory_limits_NAME, so that the suite shows its progress.
memory_limits() {
  make_sweep_roots
  {
    echo "none 0"
    for kib in $(seq 1000 4 1400) $(seq 1464 64 $((MAPPED_KIB + 2048))); do echo "as $kib"; done
    for kib in $(seq 1464 128 $((MAPPED_KIB + 2048))); do echo "soft-as $kib"; done
    for kib in $(seq 0 4 400) $(seq 432 32 2600); do echo "data $kib"; done
  } >"$WORK/limits"
  sweep_the_limits "$1"
}
while read -r setting _; do
  eval "case_memory_limits_$setting() { memory_limits $setting; }"
done <<<"$SETTINGS"

# The sweep at the edges of the bands the manual states, for the quick
# loop: address space limits by 32 KiB from where the program starts (1.1
# MiB or so) to past the room for a locale outside the archive (262144
# bytes beside those), and by 64 KiB around that room beside the archive
# as mapped, the soft limit alone there too; data limits around the
# 262144 bytes of heap beside the program's own 150 KiB or so. Each band
# lies where the manual says.
case_memory_band_edges() {
  make_sweep_roots
  local edge=$((MAPPED_KIB + 256 + 1100))
  {
    echo "none 0"
    for kib in 1000 $(seq 1104 32 1488) $(seq $((edge - 448)) 64 $((edge + 192))); do
      echo "as $kib"
    done
    for kib in 1328 $((edge - 256)) $((edge - 128)) $((edge + 128)); do echo "soft-as $kib"; done
    for kib in 0 300 $(seq 368 32 496) 2600; do echo "data $kib"; done
  } >"$WORK/limits"
  sweep_the_limits
  # Where the manual puts the bands: the highest limit of a setting and
  # kind that reported lies from LOW up to HIGH KiB, or none did ("no").
  # The archive's locale under an address space limit below its room
  # beside the program's own; one from a directory (LOCPATH, or no
  # archive) below some 1.4 MiB; a locale that did not load, under a data
  # limit, below some 0.4 MiB, where it may be one that did not fit; the
  # archive's locale, which takes no heap, never under a data limit.
  local name kind low high reported
  while read -r name kind low high; do
    reported=$(sed -n "s/^$name $kind: reports up to \(.*\) KiB$/\1/p" "$WORK/bands")
    if [ "$low" = no ]; then
      [ "$reported" = no ] || fail "$name under $kind limits reported up to $reported KiB, where the manual says none"
    else
      [ "$reported" != no ] && [ "$reported" -ge "$((low))" ] && [ "$reported" -lt "$((high))" ] ||
        fail "$name under $kind limits reported up to $reported KiB, where the manual says from $((low)) to $((high))"
    fi
  done <<TABLE
fi_FI     as    $((edge - 448)) $((edge + 192))
missing   data  300 496
fi_FI     data  no
locpath   as    1104 1488
directory as    1104 1488
TABLE
}

e2e_main "$@"
