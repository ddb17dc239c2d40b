#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# spdx_test.sh TOP: fails, naming them, when files of the tree at TOP that scripts/spdx.list
# names lack the line "SPDX-License-Identifier: MIT" near their top, in the comment form the
# list gives for them. The files are those git tracks, or all under TOP but build trees.
set -euo pipefail
top=$(cd "$1" && pwd)
list="$top/scripts/spdx.list"
[[ -r $list ]] || { echo "no $list" >&2; exit 1; }

rules=()
while read -r pattern style _; do
  [[ -n $pattern ]] && rules+=("$pattern" "$style")
done < <(grep -v '^[[:space:]]*#' "$list")
[[ ${#rules[@]} -gt 0 ]] || { echo "no rules in $list" >&2; exit 1; }

# What the line must look like in a file of comment style $1.
expected() {
  case $1 in
    '<!--') echo '<!-- SPDX-License-Identifier: MIT -->' ;;
    *) echo "$1 SPDX-License-Identifier: MIT" ;;
  esac
}

if [[ $(git -C "$top" rev-parse --show-toplevel 2>/dev/null) == "$top" ]]; then
  mapfile -d '' paths < <(git -C "$top" ls-files -z)
else
  mapfile -d '' paths < <(cd "$top" && find . \( -name .git -o -path './build*' -o -path './obj-*' \
    -o -path ./debian/varok -o -path ./debian/.debhelper \) -prune -o -type f -print0 |
    sed -z 's|^\./||')
fi

checked=0 missing=0
for path in "${paths[@]}"; do
  file="$top/$path"
  [[ -f $file && ! -L $file ]] || continue
  style=
  for ((i = 0; i < ${#rules[@]}; i += 2)); do
    # shellcheck disable=SC2053  # the pattern is a glob on purpose
    if [[ $path == ${rules[i]} ]]; then style=${rules[i + 1]}; break; fi
  done
  if [[ -z $style ]]; then
    [[ $(head -c 2 "$file") == '#!' ]] || continue
    style='#'
  fi
  [[ $style == - ]] && continue
  checked=$((checked + 1))
  want=$(expected "$style")
  # On the first line, or the second after a line that has to stay first.
  top_lines=$'\n'$(head -n 2 "$file")$'\n'
  if [[ $top_lines != *$'\n'"$want"$'\n'* ]]; then
    echo "no licence line ($want): $path"
    missing=$((missing + 1))
  fi
done
echo "$checked file(s) checked, $missing without the licence line"
[[ $checked -gt 0 && $missing -eq 0 ]]
