#!/usr/bin/env bash
# Whether a header is within reach of a target's own code: compiles a source
# that includes it with the target's include paths. "builds" expects it to
# compile; "fails" expects the compiler to find no such header, as for an
# include that runs against the layering.
# Usage: include_reach_test.sh builds|fails SOURCE_DIR HEADER COMPILER FLAG...
set -uo pipefail
verdict=$1 source=$2 header=$3
shift 3
# A header that is not there would fail for the wrong reason. Its folder
# stands in one of the layer folders (core/, adapters/, wiring/).
in_tree=("$source"/*/"$header")
if [ ! -f "${in_tree[0]}" ]; then
  echo "$header is no header of the source tree"
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#include "%s"\n' "$header" > "$work/includer.cpp"
if "$@" -fsyntax-only "$work/includer.cpp" > "$work/compiler.log" 2>&1; then
  built=yes
else
  built=no
fi
case $verdict in
  builds)
    [ "$built" = yes ] && exit 0
    echo "$header does not build:"
    ;;
  fails)
    if [ "$built" = yes ]; then
      echo "$header builds, though the layering keeps it out of reach"
      exit 1
    fi
    # GCC's and Clang's words for the include itself not found.
    grep -qF -e "$header: No such file" -e "'$header' file not found" "$work/compiler.log" && exit 0
    echo "$header fails to build, but not for want of the header:"
    ;;
  *)
    echo "unknown verdict $verdict"
    exit 1
    ;;
esac
cat "$work/compiler.log"
exit 1
