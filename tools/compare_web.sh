#!/usr/bin/env bash
# Runs whole redirected trainings of the native program and of the WebAssembly
# program under node side by side and reports every seed whose output streams
# differ.
#
#   tools/compare_web.sh [-n NATIVE] [-w WEB] [-j JOBS] FIRST [LAST]
#   tools/compare_web.sh [-n NATIVE] [-w WEB] [-j JOBS] -s "SEED SEED ..."
#   tools/compare_web.sh [-n NATIVE] [-w WEB] [-j JOBS] -r COUNT
#
# NATIVE is the native program (default build/digipat, as `make run` leaves
# it), WEB the WebAssembly one (default build-web/digipat.js, as `make web`
# leaves it); -r COUNT takes COUNT seeds spread over the whole range, both ends
# included. JOBS defaults to the number of cores.
# Exit status 0 when every seed gives the same stream, 1 otherwise.
set -euo pipefail
. "$(dirname "$0")/seed_comparison.sh"

native=build/digipat
web=build-web/digipat.js
jobs=$(nproc 2>/dev/null || echo 2)
seeds=""
while getopts "n:w:j:s:r:" option; do
  case $option in
    n) native=$OPTARG ;;
    w) web=$OPTARG ;;
    j) jobs=$OPTARG ;;
    s) seeds=$OPTARG ;;
    r) seeds=$(awk -v n="$OPTARG" 'BEGIN {
         for (i = 0; i < n; i++) printf "%d\n", -32768 + int(i * 65535 / (n - 1) + 0.5) }') ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ -z "$seeds" ]; then
  [ $# -ge 1 ] || {
    echo "usage: $0 [-n NATIVE] [-w WEB] [-j JOBS] FIRST [LAST] | -s SEEDS | -r COUNT" >&2
    exit 2
  }
  seeds=$(seq "$1" "${2:-$1}")
fi
[ -x "$native" ] || { echo "$0: no native program $native (make program)" >&2; exit 2; }
[ -f "$web" ] || { echo "$0: no WebAssembly program $web (make web)" >&2; exit 2; }

compare_seed() {
  local native=$1 web=$2 seed=$3
  if cmp -s <(printf '%s\n' "$seed" | "$native") \
            <(printf '%s\n' "$seed" | node --no-experimental-fetch "$web"); then
    echo "same $seed"
  else
    echo "DIFFERENT $seed"
  fi
}
export -f compare_seed

compare_every_seed "$jobs" "$seeds" "$native" "$web" " under node as natively"
