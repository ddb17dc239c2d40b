#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# homepage_test.sh SOURCE BUILD HOMEPAGE: the one home page (VAROK_HOMEPAGE, HOMEPAGE as BUILD
# was configured) reaches the metainfo of BUILD as its <url>, or no <url> when it is empty; the
# Debian build passes on to CMake what debian/control names as Homepage; and no placeholder
# address stands in for a home anywhere.
set -euo pipefail
source=$1 build=$2 homepage=${3:-}

fail() { echo "homepage_test: $*" >&2; exit 1; }

metainfo=$build/packaging/org.varok.Varok.metainfo.xml
[[ -f "$metainfo" ]] || fail "no configured metainfo in $build/packaging"
urls=$(sed -n 's|^ *<url type="homepage">\(.*\)</url>$|\1|p' "$metainfo")
[[ "$urls" == "$homepage" ]] || fail "the metainfo's home page is '$urls', the build's '$homepage'"
[[ $(grep -c '^ *<url' "$metainfo" || true) == $([[ -n "$homepage" ]] && echo 1 || echo 0) ]] \
  || fail "the metainfo names other addresses besides the home page"

control=$(sed -n 's/^Homepage:[[:space:]]*//p' "$source/debian/control")
passed=$(cd "$source" && make -s -n -f debian/rules override_dh_auto_configure \
  | sed -n 's/.*-DVAROK_HOMEPAGE=\([^ ]*\).*/\1/p')
[[ "$passed" == "$control" ]] \
  || fail "debian/rules passes '$passed' as the home page, debian/control names '$control'"

for address in "$homepage" "$control"; do
  [[ "$address" != *.example* && "$address" != *example.* ]] \
    || fail "a placeholder address stands in for the home page: $address"
done
