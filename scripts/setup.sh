#!/usr/bin/env bash
# Sets up a Debian 12 machine for building Velmo: installs the missing packages (as root, or through
# sudo) and runs the asset steps in scripts/setup.d/. Safe to run again; quiet when all is present.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

lists=("$here"/packages.txt)
for extra in "$here"/setup.d/*.packages; do
  [ -e "$extra" ] && lists+=("$extra")
done
wanted=$(cat "${lists[@]}" | grep -vE '^[[:space:]]*(#|$)' | sort -u)
missing=()
for pkg in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

for step in "$here"/setup.d/*.sh; do
  [ -e "$step" ] || continue
  bash "$step"
done
