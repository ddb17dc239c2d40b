#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cpack_test.sh SOURCE BUILD STAGE [LINTIAN]: makes the packages of BUILD with cpack, as a user
# who is not root, into STAGE. The .tar.gz is unpacked at the root of a system as root, so every
# entry must be root's; the .deb must be root's as well, recommend what the package of debian/
# recommends and, where lintian is given, draw no error and no warning.
set -euo pipefail
source=$1 build=$2 stage=$3 lintian=${4:-}

fail() { echo "cpack_test: $*" >&2; exit 1; }

source "$(dirname "$0")/as_user.sh"
as_user "$build" "$stage" "$0" "$@"
export HOME=$stage/home
mkdir -p "$HOME"

cpack --config "$build/CPackConfig.cmake" -B "$stage/out" > "$stage/cpack.log" 2>&1 \
  || { cat "$stage/cpack.log" >&2; fail "cpack failed"; }
tgz=$(find "$stage/out" -maxdepth 1 -name '*.tar.gz')
deb=$(find "$stage/out" -maxdepth 1 -name '*.deb')
[[ -f "$tgz" && -f "$deb" ]] || fail "cpack made no .tar.gz or no .deb: $(ls "$stage/out")"

mkdir "$stage/unpacked"
tar -xzf "$tgz" -C "$stage/unpacked"
for f in usr/bin/varok usr/lib/varok/varok usr/share/varok/res/main.xml; do
  [[ -e "$stage/unpacked/$f" ]] || fail "$f is not in $tgz"
done
others=$(tar --numeric-owner -tvzf "$tgz" | awk '$2 != "0/0"')
[[ -z "$others" ]] || fail "entries of $tgz not owned by root:"$'\n'"$others"
others=$(dpkg-deb --fsys-tarfile "$deb" | tar --numeric-owner -tvf - | awk '$2 != "0/0"')
[[ -z "$others" ]] || fail "entries of $deb not owned by root:"$'\n'"$others"

recommends=$(sed -n 's/^Recommends:[[:space:]]*//p' "$source/debian/control")
[[ "$(dpkg-deb -f "$deb" Recommends)" == "$recommends" ]] \
  || fail "the .deb recommends '$(dpkg-deb -f "$deb" Recommends)', debian/control '$recommends'"

if [[ -n "$lintian" ]]; then
  "$lintian" --fail-on error,warning "$deb" > "$stage/lintian.log" 2>&1 \
    || { cat "$stage/lintian.log" >&2; fail "lintian found errors or warnings in $deb"; }
  tags=$(grep -E '^[EW]: ' "$stage/lintian.log" || true)
  [[ -z "$tags" ]] || fail "lintian: $tags"
fi
echo "cpack_test: $(basename "$tgz") and $(basename "$deb") made as $(id -un), owned by root: ok"
