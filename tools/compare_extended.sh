#!/usr/bin/env bash
# Runs whole redirected trainings with the hardware and the software extended
# type side by side and reports every seed whose output streams differ.
#
#   tools/compare_extended.sh [-b BUILD] [-o OTHER] [-j JOBS] FIRST [LAST]
#   tools/compare_extended.sh [-b BUILD] [-o OTHER] [-j JOBS] -s "SEED SEED ..."
#
# BUILD is a hardware build folder with the tests configured (default build,
# as `make test` leaves it), which holds both
# build/digipat and build/digipat_soft; OTHER, if given, is a build folder
# of another version whose digipat must give the same streams too (a build
# of an earlier commit, say). JOBS defaults to the number of cores.
# Exit status 0 when every seed gives the same stream, 1 otherwise.
set -euo pipefail
. "$(dirname "$0")/seed_comparison.sh"

build=build
jobs=$(nproc 2>/dev/null || echo 2)
seeds=""
other=""
while getopts "b:j:o:s:" option; do
  case $option in
    b) build=$OPTARG ;;
    o) other=$OPTARG ;;
    j) jobs=$OPTARG ;;
    s) seeds=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ -z "$seeds" ]; then
  [ $# -ge 1 ] || { echo "usage: $0 [-b BUILD] [-j JOBS] FIRST [LAST] | -s SEEDS" >&2; exit 2; }
  seeds=$(seq "$1" "${2:-$1}")
fi
for program in "$build/digipat" "$build/digipat_soft" ${other:+"$other/digipat"}; do
  [ -x "$program" ] || { echo "$0: no $program (build with make test)" >&2; exit 2; }
done

compare_seed() {
  local build=$1 other=$2 seed=$3
  local stream
  stream=$(mktemp)
  printf '%s\n' "$seed" | "$build/digipat" >"$stream"
  if cmp -s "$stream" <(printf '%s\n' "$seed" | "$build/digipat_soft") &&
     { [ -z "$other" ] || cmp -s "$stream" <(printf '%s\n' "$seed" | "$other/digipat"); }; then
    echo "same $seed"
  else
    echo "DIFFERENT $seed"
  fi
  rm -f "$stream"
}
export -f compare_seed

compare_every_seed "$jobs" "$seeds" "$build" "$other" ""
