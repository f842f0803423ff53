#!/bin/sh
# Checks tools/need_packages.sh against stand-ins for dpkg-query, id and
# apt-get: what it runs, and what it tells a user who is not root.
#
#   need_packages_test.sh SCRIPT
set -u

script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/lists"

# Installed: only "present". apt-get logs its arguments and fails an install
# while $work/fail-install exists (removing it, so a retry succeeds).
cat >"$work/bin/dpkg-query" <<'EOS'
#!/bin/sh
case "$*" in *present*) printf 'install ok installed' ;; *) exit 1 ;; esac
EOS
cat >"$work/bin/id" <<'EOS'
#!/bin/sh
echo "$FAKE_UID"
EOS
cat >"$work/bin/apt-get" <<'EOS'
#!/bin/sh
echo "$*" >>"$WORK/calls"
if [ "$1" = install ] && [ -e "$WORK/fail-install" ]; then
  rm "$WORK/fail-install"
  exit 100
fi
EOS
chmod +x "$work/bin/"*

failures=0
# name, uid, lists present (yes/no), first install fails (yes/no), packages,
# expected status, expected apt-get calls (one per line, "" for none)
check() {
  name=$1 uid=$2 lists=$3 fail=$4 packages=$5 status=$6 calls=$7
  rm -f "$work/calls" "$work/lists/"* "$work/fail-install"
  [ "$lists" = yes ] && touch "$work/lists/deb_main_binary-amd64_Packages.lz4"
  [ "$fail" = yes ] && touch "$work/fail-install"
  # shellcheck disable=SC2086  # one word per package
  PATH="$work/bin:$PATH" FAKE_UID=$uid WORK=$work APT_LISTS="$work/lists" \
    sh "$script" "make test" $packages >"$work/out" 2>"$work/err"
  got_status=$?
  got_calls=$(cat "$work/calls" 2>/dev/null)
  if [ "$got_status" != "$status" ] || [ "$got_calls" != "$calls" ]; then
    echo "FAIL $name: status $got_status (want $status), apt-get calls:"
    echo "$got_calls"
    echo "want:"
    echo "$calls"
    failures=$((failures + 1))
  fi
}

check "all installed" 0 yes no "present" 0 ""
check "root, lists read" 0 yes no "present libfoo" 0 \
  "install -y --no-install-recommends libfoo"
check "root, no lists yet: update first" 0 no no "libfoo libbar" 0 \
  "update
install -y --no-install-recommends libfoo libbar"
check "root, stale lists: update and retry" 0 yes yes "libfoo" 0 \
  "install -y --no-install-recommends libfoo
update
install -y --no-install-recommends libfoo"
check "another user: advice only" 1000 no no "present libfoo libbar" 1 ""

# The advice is a line to run as root, with no sudo assumed.
if ! grep -q "^  apt-get install -y libfoo libbar$" "$work/err" || grep -q sudo "$work/err"; then
  echo "FAIL another user's advice:"
  cat "$work/err"
  failures=$((failures + 1))
fi

[ "$failures" = 0 ] && echo "all cases hold"
[ "$failures" = 0 ]
