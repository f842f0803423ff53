#!/bin/sh
# Builds the fuzz targets with clang and runs each for SECONDS (default 30)
# from its seed corpus; fails on the first target that finds anything.
# New inputs go to a scratch corpus, so the checked-in seeds stay as they are.
set -eu

seconds=${1:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz-clang}
targets="number_reader_fuzz data_reader_fuzz formatted_field_fuzz line_input_fuzz key_decoder_fuzz message_text_fuzz terminfo_string_fuzz"

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DDIGIPAT_FUZZ=ON \
  -DDIGIPAT_SANITIZE=ON -DDIGIPAT_WERROR=ON -DDIGIPAT_BENCH=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target $targets

status=0
for target in $targets; do
  work="$build/fuzz/work/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  echo "== $target: $seconds s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/" "$work/corpus" "$root/fuzz/corpus/$target" \
      >"$work/log" 2>&1; then
    echo "$target found a failure: see $work/log and $work/artifacts/"
    tail -n 40 "$work/log"
    status=1
    break
  fi
  grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$work/log" || true
done
exit $status
