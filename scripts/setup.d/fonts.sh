#!/usr/bin/env bash
# Fetches the interface's two font faces from the npm registry at pinned versions and lays out one
# file per face, weight and script subset under build/assets/Fonts/Ui/ (never committed). The
# tarballs are kept in the user's cache, so a second run only checks that everything is there.
# Quiet when nothing is to be done.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out="$top/build/assets/Fonts/Ui"
cache="${XDG_CACHE_HOME:-${HOME:-$top/build}/.cache}/velmo/npm"

# package, version, file stem inside the package, our face name
faces=(
  "@fontsource/unbounded 5.3.0 unbounded Unbounded"
  "@fontsource/golos-text 5.3.0 golos-text GolosText"
)
weights=(400 500 600 800)
subsets=(latin latin-ext cyrillic)

complete() {
  local stem face weight subset
  for entry in "${faces[@]}"; do
    read -r _ _ stem face <<<"$entry"
    for weight in "${weights[@]}"; do
      for subset in "${subsets[@]}"; do
        [ -s "$out/$face-$weight-$subset.woff2" ] || return 1
      done
    done
  done
  [ "$(cat "$out/VERSIONS" 2>/dev/null)" = "$(pinned)" ]
}

# The VERSIONS file names what was laid out; a change of pin lays everything out again.
pinned() {
  local package version
  for entry in "${faces[@]}"; do
    read -r package version _ <<<"$entry"
    echo "$package $version"
  done
}

if complete; then exit 0; fi

if ! command -v npm >/dev/null 2>&1; then
  echo "fonts: installing npm"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends npm >/dev/null
fi

mkdir -p "$cache" "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/VERSIONS"
for entry in "${faces[@]}"; do
  read -r package version stem face <<<"$entry"
  tarball="$cache/$(echo "${package#@}" | tr '/' '-')-$version.tgz"
  if [ ! -s "$tarball" ]; then
    echo "fonts: fetching $package@$version"
    (cd "$work" && npm pack --silent "$package@$version" >/dev/null)
    mv "$work"/*.tgz "$tarball"
  fi
  mkdir -p "$work/$face"
  tar -xzf "$tarball" -C "$work/$face"
  for weight in "${weights[@]}"; do
    for subset in "${subsets[@]}"; do
      source="$work/$face/package/files/$stem-$subset-$weight-normal.woff2"
      if [ ! -s "$source" ]; then
        echo "fonts: $package@$version has no $subset subset at weight $weight" >&2
        exit 1
      fi
      cp "$source" "$out/$face-$weight-$subset.woff2"
    done
  done
  cp "$work/$face/package/LICENSE" "$out/$face-LICENSE" 2>/dev/null || true
  echo "$package $version" >>"$work/VERSIONS"
done
mv "$work/VERSIONS" "$out/VERSIONS"
