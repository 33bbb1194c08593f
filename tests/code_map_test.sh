#!/usr/bin/env bash
# Whether the README's code map (the table under "The code" whose first
# column is "folder") names exactly the code folders of the tree: each
# folder of a layer folder (core/, adapters/, wiring/) that holds a file;
# and whether each source file of a layer that the README names is there.
# The tree is git's where the source is a checkout (files not yet committed
# but not ignored included), else the files as they stand, as in a source
# package's build.
# Usage: code_map_test.sh SOURCE_DIR
set -euo pipefail
source=$1
layers=(core adapters wiring)

# A checkout's own top, not a tree unpacked inside another checkout.
is_checkout() {
  [ "$(git -C "$source" rev-parse --show-toplevel 2> /dev/null)" = "$(cd "$source" && pwd -P)" ]
}

tree_files() {
  if is_checkout; then
    git -C "$source" ls-files --cached --others --exclude-standard -- "${layers[@]}"
  else
    (cd "$source" && find "${layers[@]}" -type f)
  fi
}

# The layer/folder/ each file of a layer's folders is in.
in_tree=$(tree_files | sed -n 's#^\([^/]*/[^/]*/\).*#\1#p' | sort -u)
# The first column of the map's rows, from its heading to the table's end.
in_map=$(awk '/^## /{code = ($0 == "## The code")}
  code && /^\| folder \|/{table = 1; next}
  table && !/^\|/{exit}
  table && !/^\|---/{print}' "$source/README.md" |
  sed -n 's#^| `\([^`]*\)` |.*#\1#p' | sort -u)

if [ -z "$in_map" ]; then
  echo "README.md has no code map under \"The code\""
  exit 1
fi
if [ "$in_tree" != "$in_map" ]; then
  echo "The README's code map and the tree's code folders differ (< tree only, > map only):"
  diff <(echo "$in_tree") <(echo "$in_map") | grep '^[<>]'
  exit 1
fi
# Each source file of a layer that the README names, as where a text is.
layer_pattern=$(IFS='|'; echo "${layers[*]}")
named=$(grep -o -E "\`($layer_pattern)/[^\` ]+\.(h|cpp)\`" "$source/README.md" | tr -d '\`' | sort -u)
missing=$(while read -r file; do [ -f "$source/$file" ] || echo "$file"; done <<< "$named")
if [ -n "$missing" ]; then
  echo "The README names source files the tree does not have:"
  echo "$missing"
  exit 1
fi
echo "code map: the tree's $(wc -l <<< "$in_tree") code folders; the $(wc -l <<< "$named") source files named are there"
