#!/bin/sh
# Checks the Makefile against stand-ins for cmake, ctest, npm, dpkg-query and
# the program: the options that reach the program, the npm packages that the
# page and its tests get, a quiet make, and a line of `make help` for every
# target.
#
#   make_targets_test.sh SOURCE_DIR
set -u

source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/build" "$work/sub"
# A make from an outer make (ctest under `make test`) must not pass its flags on.
unset MAKEFLAGS MFLAGS MAKELEVEL

# Every stand-in logs its command line. cmake --build runs a make of its own,
# as the generated build files do.
cat >"$work/bin/cmake" <<'EOS'
#!/bin/sh
echo "cmake $*" >>"$WORK/calls"
case "$1" in --build) make -C "$WORK/sub" ;; esac
EOS
cat >"$work/bin/ctest" <<'EOS'
#!/bin/sh
echo "ctest $*" >>"$WORK/calls"
EOS
cat >"$work/bin/dpkg-query" <<'EOS'
#!/bin/sh
printf 'install ok installed'
EOS
# npm keeps what is installed in $WORK/npm-state: none, the page's packages
# (prod) or all of them. `npm ls` fails when what it checks is not all there.
cat >"$work/bin/npm" <<'EOS'
#!/bin/sh
state=$(cat "$WORK/npm-state")
case "$1" in
  ls)
    case "$*" in
      *--omit=dev*) [ "$state" != none ] ;;
      *) [ "$state" = all ] ;;
    esac ;;
  ci)
    echo "npm $*" >>"$WORK/calls"
    case "$*" in *--omit=dev*) echo prod ;; *) echo all ;; esac >"$WORK/npm-state" ;;
  *) exit 1 ;;
esac
EOS
cat >"$work/build/digipat" <<'EOS'
#!/bin/sh
echo "digipat $*" >>"$WORK/calls"
EOS
printf 'all:\n\t@echo built\n' >"$work/sub/Makefile"
chmod +x "$work/bin/"* "$work/build/digipat"

failures=0
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}

# name, then the make arguments; leaves the calls in $calls and make's
# output in $work/out.
run_make() {
  name=$1
  shift
  rm -f "$work/calls"
  if ! (cd "$source" && PATH="$work/bin:$PATH" WORK=$work make BUILD="$work/build" \
      WEB_BUILD="$work/build-web" JOBS=3 "$@") >"$work/out" 2>&1; then
    fail "$name: make $*"
    cat "$work/out"
  fi
  calls=$(cat "$work/calls" 2>/dev/null)
}

# name, the calls of one command (a prefix such as "digipat" or "npm"),
# what they must be ("" for none)
expect_calls() {
  got=$(printf '%s\n' "$calls" | grep "^$2" || true)
  if [ "$got" != "$3" ]; then
    fail "$1: got"
    printf '%s\n' "$got"
    echo "want:"
    printf '%s\n' "$3"
  fi
}

# The program's own command line, with no option unless one is given.
run_make "run" run
expect_calls "run" digipat "digipat "
grep -q "Entering directory" "$work/out" && fail "run: make names the folders it enters"
run_make "run with options" run ARGS='--rate 50 --view'
expect_calls "run with options" digipat "digipat --rate 50 --view"
run_make "watch" watch
expect_calls "watch" digipat "digipat --rate 20 --view"
run_make "watch at a rate" watch RATE=5 ARGS='--seed 3'
expect_calls "watch at a rate" digipat "digipat --rate 5 --view --seed 3"

# The page gets only its own packages; its tests get the rest, and a full
# install is never narrowed.
echo none >"$work/npm-state"
run_make "web from nothing" web
expect_calls "web from nothing" npm "npm ci --prefix web --omit=dev"
run_make "web again" web
expect_calls "web again" npm ""
run_make "test-web after web" test-web
expect_calls "test-web after web" npm "npm ci --prefix web"
expect_calls "test-web after web" ctest \
  "ctest --test-dir $work/build-web --output-on-failure -j 3"
run_make "web after test-web" web
expect_calls "web after test-web" npm ""
run_make "test-web again" test-web
expect_calls "test-web again" npm ""
echo none >"$work/npm-state"
run_make "test-web from nothing" test-web
expect_calls "test-web from nothing" npm "npm ci --prefix web"

# `make help`: one line for each target that make names as phony.
(cd "$source" && make -s help) >"$work/help"
targets=$(sed -n '/^\.PHONY:/,/[^\\]$/p' "$source/Makefile" | tr -d '\\' | sed 's/^\.PHONY://')
for target in $targets; do
  count=$(grep -c "^  make $target " "$work/help")
  [ "$count" = 1 ] || fail "help: $count lines for $target"
done
[ "$(wc -l <"$work/help")" -eq "$(echo $targets | wc -w)" ] || fail "help: lines for no target"
awk 'length($0) > 79 { exit 1 }' "$work/help" || fail "help: a line wider than 79 columns"

[ "$failures" = 0 ] && echo "all cases hold"
[ "$failures" = 0 ]
