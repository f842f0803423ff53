#!/usr/bin/env bash
# Checks the logistic's fast path on every Single net input below 2^7 against
# the extended path, in each build folder given (a hardware build checks the
# software type too), on all cores, and reports how long each sweep took.
#
#   tools/check_logistic.sh [-j JOBS] [BUILD ...]
#
# BUILD defaults to build; each must hold the logistic_sweep target
# (cmake --build BUILD --target logistic_sweep). JOBS defaults to the number
# of cores. Exit status 0 when no build shows a difference.
set -euo pipefail

jobs=$(nproc 2>/dev/null || echo 2)
while getopts "j:" option; do
  case $option in
    j) jobs=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || set -- build

status=0
for build in "$@"; do
  [ -x "$build/logistic_sweep" ] || { echo "$0: no $build/logistic_sweep" >&2; exit 2; }
  echo "== $build"
  start=$(date +%s)
  "$build/logistic_sweep" "$jobs" || status=1
  echo "$(( $(date +%s) - start )) s on $jobs threads"
done
exit $status
