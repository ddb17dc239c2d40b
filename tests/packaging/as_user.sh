# SPDX-License-Identifier: MIT
# Sourced by the packaging tests. as_user BUILD STAGE SCRIPT ARGS...: makes STAGE anew and, as
# root (CI runs as root), runs SCRIPT ARGS again as the user nobody, to whom only STAGE and the
# one file an install writes into the build tree, its manifest, are handed over; so an install
# or a package that needs root fails as it would for a user. Returns in the second run, or
# when the caller is not root.
as_user() {
  local build=$1 stage=$2 script=$3
  shift 3
  [[ -z "${VAROK_TEST_AS_USER:-}" ]] || return 0
  rm -rf "$stage"
  mkdir -p "$stage"
  [[ $(id -u) == 0 ]] || return 0
  local user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  if "${user[@]}" test -r "$build/cmake_install.cmake" -a -r "$script"; then
    : > "$build/install_manifest.txt"
    chown 65534:65534 "$stage" "$build/install_manifest.txt"
    VAROK_TEST_AS_USER=1 exec "${user[@]}" bash "$script" "$@"
  fi
  echo "$(basename "$script"): user 65534 cannot read $build, so this runs as root" >&2
}
