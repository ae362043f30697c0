# Helpers for end-to-end cases that run a program as another user, or in
# a mount namespace or a root of its own: the machine kind changed, /proc
# hidden, an empty root. Sourced after lib.sh.

# The case needs root (to mount, to chroot): for anyone else it ends
# here, skipped, saying WHY.
needs_root() {
  [ "$(id -u)" -eq 0 ] && return 0
  echo "skipped: needs root: $*"
  exit 77
}

# Runs COMMAND... as a user whom file modes bind: as root, user 65534,
# who must reach $WORK (where it cannot, the case is skipped); as anyone
# else, that user.
as_nobody() {
  [ "$(id -u)" -eq 0 ] || { "$@"; return; }
  local nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  "${nobody[@]}" test -x "$WORK" 2>/dev/null || {
    echo "skipped: user 65534 cannot reach $WORK"
    exit 77
  }
  "${nobody[@]}" "$@"
}

# Runs COMMAND... in a mount namespace of its own, its mounts kept from
# every other namespace: as root, or, for anyone else, in a user namespace
# in which that user is root. The proc mount is made private first; "/"
# may be no mount at all in a chroot, so its propagation is left as it is.
in_own_mounts() {
  if [ "$(id -u)" -eq 0 ]; then
    unshare --mount --propagation unchanged \
      sh -c 'mount --make-private /proc && exec "$@"' _ "$@"
  else
    unshare --user --map-root-user --mount "$@"
  fi
}

# The case needs in_own_mounts: where it cannot be had (no unshare, or
# user namespaces refused to an ordinary user), it ends here, skipped.
needs_own_mounts() {
  command -v unshare >/dev/null && in_own_mounts true 2>/dev/null && return 0
  echo "skipped: needs a mount namespace of its own (root, or user namespaces)"
  exit 77
}

# Runs COMMAND... on a machine whose kernel calls itself SYSTEM MACHINE,
# told to the launcher as HOW says, with a tmpfs over /proc/sys/kernel:
#   proc         /proc/sys/kernel/ostype and arch say it (uname says this
#                machine's own kind, which must not count)
#   uname        a uname on PATH says it; /proc/sys/kernel holds nothing
#   ostype-only  ... and /proc/sys/kernel holds ostype alone, as before
#                Linux 6.1
#   arch-empty   ... ostype and an empty arch
#   arch-directory  ... ostype, and a directory named arch
#   off-path     ... but by the system's own uname, /usr/bin/uname, with
#                no uname on PATH
#   nothing      nothing says it: /proc/sys/kernel is empty, and every
#                uname on the system is made a file that cannot be run
as_machine() {
  local how=$1 system=$2 machine=$3 fake=$WORK/fake-machine
  shift 3
  rm -rf "$fake"
  mkdir -p "$fake/bin"
  printf '#!/bin/sh\ncase $1 in -m) echo %s ;; *) echo %s ;; esac\n' \
    "$machine" "$system" >"$fake/bin/uname"
  chmod +x "$fake/bin/uname"
  : >"$fake/not-a-program"
  case $how in
    proc | nothing) ;;
    off-path) set -- env PATH="$fake/nothing" "$@" ;;
    *) set -- env PATH="$fake/bin:$PATH" "$@" ;;
  esac
  in_own_mounts sh -c '
    how=$1 system=$2 machine=$3 fake=$4 kernel=/proc/sys/kernel
    shift 4
    mount -t tmpfs none "$kernel" || exit 125
    case $how in
      proc) printf "%s\n" "$system" >"$kernel/ostype" && printf "%s\n" "$machine" >"$kernel/arch" ;;
      ostype-only) printf "Linux\n" >"$kernel/ostype" ;;
      arch-empty) printf "Linux\n" >"$kernel/ostype" && : >"$kernel/arch" ;;
      arch-directory) printf "Linux\n" >"$kernel/ostype" && mkdir "$kernel/arch" ;;
    esac || exit 125
    # The system'"'"'s own uname: the fake one, or a file that cannot run.
    case $how in
      off-path) own=$fake/bin/uname ;;
      nothing) own=$fake/not-a-program ;;
      *) own="" ;;
    esac
    for uname in /usr/bin/uname /bin/uname; do
      [ -z "$own" ] || [ ! -e "$uname" ] || mount --bind "$own" "$uname" || exit 125
    done
    exec "$@"' _ "$how" "$system" "$machine" "$fake" "$@"
}

# Runs COMMAND... with a tmpfs over /proc, in a mount namespace of its
# own (in_own_mounts).
without_proc() {
  in_own_mounts sh -c 'mount -t tmpfs none /proc && exec "$@"' _ "$@"
}

# Runs COMMAND... in a mount namespace of its own (in_own_mounts) in which
# /proc holds a copy of ROOT, with a proc of its own at /proc/proc: a root
# to chroot into.
with_root() {
  local root=$1
  shift
  in_own_mounts sh -c '
    mount -t tmpfs none /proc && cp -a "$0/." /proc && mount -t proc proc /proc/proc || exit 125
    exec "$@"' "$root" "$@"
}

# Runs PROGRAM, a path in ROOT, in that root (with_root) with only the
# settings that follow (NAME=VALUE...); then copies every stamp it left
# back into ROOT and lists the root's files in ROOT.files.
in_root() {
  local root=$1 program=$2
  shift 2
  with_root "$root" sh -c '
    root=$1 program=$2
    shift 2
    env -i "$@" "$(command -v chroot)" /proc "$program"
    status=$?
    cd /proc || exit 125
    find . -path ./proc -prune -o -type f -print | sort >"$root.files"
    find . -path ./proc -prune -o -name ZunDate.inc -print |
      while read -r stamp; do cp "$stamp" "$root/$stamp"; done
    exit $status' _ "$root" "$program" "$@"
}

# The command that runs what follows it as process 1 of a PID namespace
# of its own (a user namespace too, for anyone but root), so that a
# script it execs knows its $$ in advance; ended with its caller.
if [ "$(id -u)" -eq 0 ]; then
  AS_PROCESS_1=(unshare --pid --fork --kill-child)
else
  AS_PROCESS_1=(unshare --user --map-root-user --pid --fork --kill-child)
fi

# Runs COMMAND... on a kernel that calls its machine MACHINE and runs no
# program of another kind: in a user namespace of its own, with an empty
# binfmt_misc (so that a foreign program fails as on a real machine of
# that kind), and /proc/sys/kernel saying Linux MACHINE.
on_a_kernel_of() {
  local machine=$1
  shift
  unshare --user --map-root-user --mount sh -c '
    machine=$1
    shift
    mount -t binfmt_misc none /proc/sys/fs/binfmt_misc && mount -t tmpfs none /proc/sys/kernel &&
      printf "Linux\n" >/proc/sys/kernel/ostype && printf "%s\n" "$machine" >/proc/sys/kernel/arch ||
      exit 125
    exec "$@"' _ "$machine" "$@"
}
