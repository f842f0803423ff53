#!/usr/bin/env bash
# Static checks of the whole tree: clang-tidy (the checks in .clang-tidy) over every
# project source in the compile commands, and clang-format over every C++ file.
# Exits 1 on any finding, 2 when a tool is missing.
#
#   tools/check_static.sh            everything
#   tools/check_static.sh --no-tidy  only the formatting
#   JOBS=4 BUILD_TIDY=build-x tools/check_static.sh
#
# The compile commands come from a build folder of its own (build-tidy), configured
# here; nothing is compiled. The fuzz targets need clang's flags, so when clang++ is
# at hand they get a second configuration inside it (build-tidy/fuzz-clang).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

build="${BUILD_TIDY:-build-tidy}"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
run_tidy=1
[[ "${1:-}" == "--no-tidy" ]] && run_tidy=0

find_tool() {
  local name
  for name in "$@"; do
    if command -v "$name" >/dev/null 2>&1; then
      command -v "$name"
      return 0
    fi
  done
  return 1
}

# The project's formatting is that of clang-format 14.
format="$(find_tool clang-format-14 clang-format)" || {
  echo "check_static: clang-format not found" >&2
  exit 2
}

status=0

echo "== clang-format"
mapfile -d '' cxx_files < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.hpp' \) \
  -print0 2>/dev/null | sort -z)
unformatted=0
for file in "${cxx_files[@]}"; do
  if ! "$format" --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "$file: not formatted (clang-format -i $file)"
    unformatted=$((unformatted + 1))
  fi
done
if ((unformatted > 0)); then
  echo "check_static: clang-format: $unformatted of ${#cxx_files[@]} files need formatting" >&2
  status=1
fi

if [[ $run_tidy == 0 ]]; then
  exit "$status"
fi

tidy="$(find_tool clang-tidy-14 clang-tidy)" || {
  echo "check_static: clang-tidy not found" >&2
  exit 2
}

echo "== configure $build"
mkdir -p "$build"
cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DDIGIPAT_TESTS=ON -DDIGIPAT_BENCH=ON >"$build/configure.log" 2>&1 || {
  cat "$build/configure.log" >&2
  exit 2
}

# "source<TAB>build folder" for each project source of a build folder's compile
# database that lies in one of the given folders, each once.
list_sources() {  # build folder, folders...
  python3 - "$root" "$@" <<'EOF_PY'
import json, os, sys
root, build, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
prefixes = tuple(os.path.join(root, folder) + os.sep for folder in folders)
seen = set()
with open(os.path.join(build, "compile_commands.json")) as database:
    for entry in json.load(database):
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if path.startswith(prefixes) and path not in seen:
            seen.add(path)
            print(f"{path}\t{build}")
EOF_PY
}

logs="$build/tidy-logs"
rm -rf "$logs"
mkdir -p "$logs"
list_sources "$build" src tests bench >"$logs/jobs"

fuzz_build="$build/fuzz-clang"
if clang="$(find_tool clang++-14 clang++)"; then
  if cmake -S . -B "$fuzz_build" -DCMAKE_CXX_COMPILER="$clang" -DDIGIPAT_FUZZ=ON \
    -DDIGIPAT_BENCH=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$logs/fuzz-configure.log" 2>&1; then
    list_sources "$fuzz_build" fuzz >>"$logs/jobs"
  else
    echo "check_static: fuzz configuration failed, fuzz/ not checked (see $logs/fuzz-configure.log)" >&2
    status=1
  fi
else
  echo "check_static: clang++ not found, fuzz/ not checked" >&2
fi

echo "== clang-tidy ($(wc -l <"$logs/jobs") files, $jobs at a time)"
# One log per source, so the reports of parallel runs do not mix.
# shellcheck disable=SC2317  # run by xargs through bash -c
tidy_one() {  # source <tab> database folder
  local source="${1%%$'\t'*}" database="${1##*$'\t'}"
  local log
  log="$TIDY_LOGS/$(printf '%s' "${source#"$TIDY_ROOT"/}" | tr '/' '_').log"
  if ! "$TIDY" -p "$database" --quiet "$source" >"$log" 2>&1; then
    mv "$log" "$log.failed"
  fi
}
export -f tidy_one
export TIDY="$tidy" TIDY_LOGS="$logs" TIDY_ROOT="$root"
# shellcheck disable=SC2016  # $1 is expanded by the inner bash
tr '\n' '\0' <"$logs/jobs" | xargs -0 -n 1 -P "$jobs" bash -c 'tidy_one "$1"' _

shopt -s nullglob
failed=("$logs"/*.failed)
if ((${#failed[@]} > 0)); then
  status=1
  # Each finding in a header shows once, however many sources include it.
  grep -hE '^[^ ].*:[0-9]+:[0-9]+: (warning|error): ' "${failed[@]}" | sed "s|^$root/||" |
    sort -u >"$logs/findings.txt" || true
  grep -hvE 'warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Error while processing' \
    "${failed[@]}" | grep -E '(warning|error):' | grep -vE '^[^ ].*:[0-9]+:[0-9]+: ' |
    sort -u >>"$logs/findings.txt" || true
  if [[ -s "$logs/findings.txt" ]]; then
    cat "$logs/findings.txt"
  else
    cat "${failed[@]}"
  fi
  echo "check_static: clang-tidy: $(wc -l <"$logs/findings.txt") findings in ${#failed[@]} sources" \
    "(full reports in $logs/*.failed)" >&2
fi

if [[ $status == 0 ]]; then
  echo "check_static: clean"
fi
exit "$status"
