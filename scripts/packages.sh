# Debian packages the scripts need: which are missing, judged by what dpkg
# has installed (never by a user's PATH), and installing them with apt-get,
# as root or through sudo when it is there. Sourced by the scripts.

# The packages the program's build needs.
build_packages=(cmake make g++ libasound2-dev libcups2-dev libncurses-dev)

# missing_packages PACKAGE...: prints each package that is not installed.
missing_packages() {
  local package native
  native=$(dpkg --print-architecture)
  for package in "$@"; do
    # One line an architecture the package is known for (with arm64
    # added, libcups2-dev:arm64 beside the machine's own): the machine's
    # own, or all, must be installed.
    dpkg-query -W -f='${db:Status-Status} ${Architecture}\n' "$package" 2> /dev/null |
      grep -qx "installed \($native\|all\)" || echo "$package"
  done
}

# install_packages PACKAGE...: installs those of the packages that are
# missing, saying which; fails, saying what to run, when it cannot.
install_packages() {
  local missing
  mapfile -t missing < <(missing_packages "$@")
  if [ ${#missing[@]} -eq 0 ]; then
    echo "nothing to install"
    return 0
  fi
  local as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo > /dev/null; then
      echo "missing: ${missing[*]} (no sudo here to install them)"
      say_how_to_install "${missing[@]}"
      return 1
    fi
    # Without a terminal sudo cannot ask for a password: it fails at once
    # instead of waiting for one.
    as_root=(sudo -n)
  fi
  echo "installing with apt-get: ${missing[*]}"
  # Another package manager holding dpkg's lock (on a fresh machine, the
  # daily upgrade at boot) is waited for, within a bound, and said so.
  local lock_wait=600
  if lslocks --noheadings --output PATH 2> /dev/null | grep -q '^/var/lib/dpkg/lock'; then
    echo "another package manager is at work: waiting for it, at most $((lock_wait / 60)) minutes"
  fi
  local log status=0
  log=$(mktemp)
  { "${as_root[@]}" apt-get -o DPkg::Lock::Timeout="$lock_wait" update -qq &&
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout="$lock_wait" install -y -qq "${missing[@]}"; } > "$log" 2>&1 ||
    status=$?
  if [ "$status" -ne 0 ]; then
    echo "installing them failed:"
    tail -n 30 "$log"
    say_how_to_install "${missing[@]}"
  fi
  rm -f "$log"
  return "$status"
}

# ask_for_sudo_password PACKAGE...: where some of the packages are missing
# and sudo needs a password, asks for it now, on the terminal, before any
# line a stage prints can hide sudo's prompt. Installing then uses sudo -n.
ask_for_sudo_password() {
  [ "$(id -u)" -ne 0 ] && [ -t 0 ] && command -v sudo > /dev/null || return 0
  [ -n "$(missing_packages "$@")" ] || return 0
  sudo -n true 2> /dev/null || sudo -v || true
}

# say_how_to_install PACKAGE...: the command to run as root, last.
say_how_to_install() {
  echo "install them as root, then run this again:"
  echo "    apt-get update && apt-get install -y $*"
}
