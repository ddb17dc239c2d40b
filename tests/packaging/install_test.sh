#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# install_test.sh BUILD CONFIGURED_PREFIX STAGE [APPSTREAMCLI [DESKTOP_FILE_VALIDATE
#                 [APPSTREAM_UTIL [HOSTED_METAINFO]]]]:
# installs BUILD to a prefix under STAGE that differs from CONFIGURED_PREFIX, as a user who owns
# that prefix and nothing else, then runs what was installed as a user would, with nothing of
# the build tree or the source tree in reach. HOSTED_METAINFO is the metainfo as a build with a
# home page makes it (url and screenshots), validated beside the installed one.
set -euo pipefail
build=$1 configured=$2 stage=$3 appstreamcli=${4:-} desktop_validate=${5:-}
appstream_util=${6:-} hosted_metainfo=${7:-}

fail() { echo "install_test: $*" >&2; exit 1; }

# As root, the rest runs as a user who owns the stage and nothing else.
source "$(dirname "$0")/as_user.sh"
as_user "$build" "$stage" "$0" "$@"

prefix=$stage/elsewhere/usr
[[ "$prefix" != "$configured" ]] || fail "the stage is the configured prefix"
cmake --install "$build" --prefix "$prefix" > "$stage/install.log" 2>&1 \
  || { cat "$stage/install.log" >&2; fail "cmake --install failed"; }

manifest=$build/install_manifest.txt
for f in bin/varok bin/varokctl lib/varok/varok lib/varok/varokctl \
         share/varok/res/main.xml share/metainfo/org.varok.Varok.metainfo.xml \
         share/applications/org.varok.Varok.desktop \
         share/icons/hicolor/48x48/apps/org.varok.Varok.png \
         share/icons/hicolor/16x16/apps/org.varok.Varok.png \
         share/icons/hicolor/scalable/apps/org.varok.Varok.svg \
         lib/udev/rules.d/70-varok.rules share/man/man1/varokctl.1.gz \
         share/doc/varok/copyright \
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

# Both validators, strictly: appstreamcli's only pedantic note is on the upper-case letters
# of the ID, which the desktop entry and the bus name share. appstream-util wants a <url>,
# which only a build with a home page has; without one the installed metainfo is held to
# its relaxed rules, and the hosted one to the strict ones.
metainfo=$prefix/share/metainfo/org.varok.Varok.metainfo.xml
grep -q '<url type="homepage">' "$metainfo" && strict_installed=1 || strict_installed=0
for file in "$metainfo" $hosted_metainfo; do
  if [[ -n "$appstreamcli" ]]; then
    "$appstreamcli" validate --pedantic --no-net "$file" > "$stage/appstream.log" 2>&1 \
      || { cat "$stage/appstream.log" >&2; fail "metainfo invalid: $file"; }
    notes=$(grep -E '^[EWIP]: ' "$stage/appstream.log" | grep -v 'cid-contains-uppercase-letter' || true)
    [[ -z "$notes" ]] || fail "appstreamcli notes on $file: $notes"
  fi
  if [[ -n "$appstream_util" ]]; then
    how=validate
    [[ "$file" != "$metainfo" || $strict_installed == 1 ]] || how=validate-relax
    "$appstream_util" "$how" --nonet "$file" > "$stage/appstream.log" 2>&1 \
      || { cat "$stage/appstream.log" >&2; fail "appstream-util $how failed: $file"; }
  fi
done
if [[ -n "$desktop_validate" ]]; then
  "$desktop_validate" "$prefix/share/applications/org.varok.Varok.desktop" \
    || fail "desktop entry invalid"
fi

# An install to the system's prefix (as a package builder stages it) puts the rule where udev
# reads it, and only there.
for system in /usr /usr/local; do
  root=$stage/system${system//\//-}
  DESTDIR=$root cmake --install "$build" --prefix "$system" > "$stage/install.log" 2>&1 \
    || { cat "$stage/install.log" >&2; fail "cmake --install --prefix $system failed"; }
  rules=$(cd "$root" && find . -name 70-varok.rules)
  [[ "$rules" == ./lib/udev/rules.d/70-varok.rules || "$rules" == ./usr/lib/udev/rules.d/70-varok.rules ]] \
    || fail "with the prefix $system the udev rule went to: $rules"
  while read -r line; do
    [[ "$line" == "$system"/* || "$line" == */udev/rules.d/70-varok.rules ]] \
      || fail "with the prefix $system installed outside it: $line"
    [[ -e "$root$line" || -L "$root$line" ]] || fail "$line is not under DESTDIR"
  done < "$manifest"
done
echo "install_test: installed to $prefix as $(id -un), configured for $configured: ok"
