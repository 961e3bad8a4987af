#!/usr/bin/env bash
# Runs a command in which 32-bit x86 Linux programs (Debian's 32-bit Wine among them) start
# through the user-mode emulator qemu-i386, for machines whose kernel runs 64-bit user code
# only ("IA-32 emulation off").
#
# The emulator is registered with binfmt_misc (flags PF) inside a private user and mount
# namespace, whose binfmt_misc is its own (Linux 6.7 and later): the rest of the machine is
# left as it was. Registered machine-wide, every win64 prefix would set up its 32-bit side
# through the emulator and every "does a 32-bit program start" probe would say yes, so the
# demo and the benchmarks would silently switch to emulated code.
#
# Usage: emulate-i386.sh --check           prints "yes", or why not on one line; exit 0 when usable
#        emulate-i386.sh <command> [args]  runs the command there; exits with its code, or
#                                          with 125 and the reason when the emulation cannot be set up
set -uo pipefail

# Debian's qemu-user (10 and later, from backports on Debian 12): a static emulator whose
# "-binfmt-P" name takes the program's own argv[0] as binfmt_misc's P flag passes it.
interpreter=/usr/libexec/qemu-binfmt/i386-binfmt-P
# ELF, 32-bit, little-endian, executable or shared object, machine i386 (Debian's own mask).
magic='\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\xfc\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

# Inside the namespace: mount its own binfmt_misc, register the emulator, run the command.
if [[ ${1:-} == --inside ]]; then
  shift
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null ||
    { echo "emulate-i386: this kernel gives a user namespace no binfmt_misc of its own (Linux 6.7 or later is needed)" >&2; exit 125; }
  printf ':velmo-i386:M::%s:%s:%s:PF' "$magic" "$mask" "$interpreter" > /proc/sys/fs/binfmt_misc/register 2>/dev/null ||
    { echo "emulate-i386: cannot register $interpreter with binfmt_misc" >&2; exit 125; }
  export VELMO_I386_EMULATED=1
  exec "$@"
fi

why_not() {
  [[ -x $interpreter ]] || { echo "no i386 emulator ($interpreter: scripts/install-packages.sh installs qemu-user from the backports suite)"; return; }
  command -v unshare >/dev/null || { echo "no unshare (util-linux)"; return; }
  local out
  out=$(unshare --user --map-root-user --mount "$0" --inside true 2>&1) ||
    { echo "${out:-cannot make a private user and mount namespace}"; return; }
}

if [[ ${1:-} == --check ]]; then
  reason=$(why_not)
  [[ -z $reason ]] && { echo yes; exit 0; }
  echo "$reason"
  exit 1
fi
(( $# )) || { echo "usage: emulate-i386.sh --check | <command> [args...]" >&2; exit 2; }
reason=$(why_not)
[[ -z $reason ]] || { echo "emulate-i386: $reason" >&2; exit 125; }
exec unshare --user --map-root-user --mount "$0" --inside "$@"
