# shellcheck shell=bash
# Sourced by the tests that change or package a copy of the source tree.

# copy_source_tree SOURCE COPY: the tree as committed, with the files not
# yet committed but not ignored: never a build folder of the checkout.
copy_source_tree() {
  local source=$1 copy=$2
  mkdir -p "$copy"
  if git -C "$source" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    git -C "$source" ls-files -z --cached --others --exclude-standard |
      (cd "$source" && tar --null -T - -c) | tar -x -C "$copy"
  else
    tar -C "$source" --exclude='./build*' --exclude=./.git -c . | tar -x -C "$copy"
  fi
}
