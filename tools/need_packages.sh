#!/bin/sh
# Makes sure that the Debian packages named on the command line are installed.
# As root it installs the missing ones with apt-get (reading the package lists
# first when there are none); as any other user it prints the line to run as
# root and fails.
#
#   tools/need_packages.sh PURPOSE PACKAGE...
#
# APT_LISTS names the folder of apt's package lists (default /var/lib/apt/lists).
set -eu

purpose=$1
shift
lists=${APT_LISTS:-/var/lib/apt/lists}

missing=""
for package in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" != 0 ]; then
  echo "$purpose needs packages that are not installed; as root:" >&2
  echo "  apt-get install -y$missing" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
have_lists() {
  for list in "$lists"/*_Packages*; do
    [ -e "$list" ] && return 0
  done
  return 1
}
if ! have_lists; then
  echo "== apt-get update (no package lists yet)"
  apt-get update
fi
echo "== apt-get install -y --no-install-recommends$missing"
# shellcheck disable=SC2086  # one word per package
if ! apt-get install -y --no-install-recommends $missing; then
  # Lists too old for the mirror: read them anew once.
  apt-get update
  # shellcheck disable=SC2086
  apt-get install -y --no-install-recommends $missing
fi
