# A long step's output kept in a log, and on a terminal (not in CI) a line
# that says the step is at work, how long it has run and how far its log
# says it is: the build's [ NN%], CTest's NN/NNN. Elsewhere nothing is
# printed meanwhile. Sourced by the scripts.

show_progress=0
[ -t 1 ] && [ -z "${CI:-}" ] && show_progress=1

# progress NAME LOG: rewrites the line every two seconds until killed.
progress() {
  local name=$1 log=$2 started=$SECONDS at
  while sleep 2; do
    at=$(grep -o '^\[ *[0-9]*%\]\|^ *[0-9]*/[0-9]* Test' "$log" 2>/dev/null | tail -n 1 | sed 's/ Test$/ tests/; s/^ *//')
    printf '\r\033[K%s: %d s %s' "$name" $((SECONDS - started)) "$at"
  done
}

# run_logged NAME LOG COMMAND...: COMMAND with its output in LOG, and the
# progress line meanwhile, cleared at the end; none where the output goes
# elsewhere by then (a step within a step, whose output is the outer log).
run_logged() {
  local name=$1 log=$2 status=0 watcher=
  shift 2
  if [ "$show_progress" = 1 ] && [ -t 1 ]; then
    progress "$name" "$log" &
    watcher=$!
  fi
  "$@" > "$log" 2>&1 || status=$?
  if [ -n "$watcher" ]; then
    kill "$watcher"
    wait "$watcher" 2>/dev/null
    printf '\r\033[K'
  fi
  return "$status"
}

