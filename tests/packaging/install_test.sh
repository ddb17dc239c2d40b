#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# install_test.sh BUILD CONFIGURED_PREFIX STAGE [APPSTREAMCLI [DESKTOP_FILE_VALIDATE]]: installs BUILD to a prefix
# under STAGE that differs from CONFIGURED_PREFIX, then runs what was installed as a user
# would, with nothing of the build tree or the source tree in reach.
set -euo pipefail
build=$1 configured=$2 stage=$3 appstreamcli=${4:-} desktop_validate=${5:-}

fail() { echo "install_test: $*" >&2; exit 1; }

rm -rf "$stage"
prefix=$stage/elsewhere/usr
[[ "$prefix" != "$configured" ]] || fail "the stage is the configured prefix"
mkdir -p "$stage"
cmake --install "$build" --prefix "$prefix" > "$stage/install.log" \
  || { cat "$stage/install.log" >&2; fail "cmake --install failed"; }

manifest=$build/install_manifest.txt
for f in bin/varok bin/varokctl lib/varok/varok lib/varok/varokctl \
         share/varok/res/main.xml share/metainfo/org.varok.Varok.metainfo.xml \
         share/applications/org.varok.Varok.desktop \
         share/icons/hicolor/48x48/apps/org.varok.Varok.png \
         share/icons/hicolor/16x16/apps/org.varok.Varok.png \
         share/icons/hicolor/scalable/apps/org.varok.Varok.svg \
         share/icons/hicolor/symbolic/apps/org.varok.Varok-symbolic.svg; do
  [[ -e "$prefix/$f" ]] || fail "$f not installed"
  grep -qxF "$prefix/$f" "$manifest" || fail "$f missing from the install manifest"
done
while read -r line; do
  [[ "$line" == "$prefix"/* ]] || fail "installed outside the prefix: $line"
done < "$manifest"
[[ -L "$prefix/bin/varok" && "$(readlink "$prefix/bin/varok")" != /* ]] \
  || fail "bin/varok is not a relative link"

# The installed copy alone: a home of its own, and PATH reaches the install's programs only.
home=$stage/home run=$stage/run
mkdir -p "$home" "$run" && chmod 700 "$run"
export HOME=$home XDG_RUNTIME_DIR=$run PATH=$prefix/bin:/usr/bin:/bin
unset XDG_DATA_HOME XDG_CONFIG_HOME VAROK_DATA_DIR LD_LIBRARY_PATH

varokctl --help > "$stage/help.txt" || fail "varokctl --help failed"
grep -q apply "$stage/help.txt" || fail "varokctl --help lists no commands"

# The program shows its window once the skin has loaded and only then listens on its socket;
# without its skin it exits 2.
varok > "$stage/varok.log" 2>&1 &
pid=$!
started=0
for _ in $(seq 1 300); do
  if [[ -n "$(find "$run" -type s -print -quit)" ]]; then started=1; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [[ $started == 1 ]]; then
  kill "$pid"; wait "$pid" || true
else
  code=0; kill -0 "$pid" 2>/dev/null && kill "$pid"; wait "$pid" || code=$?
  cat "$stage/varok.log" >&2
  fail "the installed program did not show its window (exit $code)"
fi
[[ -d "$home/.local/share/varok/Data" ]] || fail "the installed program keeps no Data folder in XDG"
[[ ! -e "$prefix/lib/varok/Data" ]] || fail "the installed program wrote into its own folder"

if [[ -n "$appstreamcli" ]]; then
  "$appstreamcli" validate --no-net "$prefix/share/metainfo/org.varok.Varok.metainfo.xml" \
    > "$stage/appstream.log" 2>&1 || { cat "$stage/appstream.log" >&2; fail "metainfo invalid"; }
fi
if [[ -n "$desktop_validate" ]]; then
  "$desktop_validate" "$prefix/share/applications/org.varok.Varok.desktop" \
    || fail "desktop entry invalid"
fi
echo "install_test: installed to $prefix, configured for $configured: ok"
