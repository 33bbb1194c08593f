# Debian packages the scripts need: which are missing, judged by what dpkg
# has installed (never by a user's PATH), and installing them with apt-get,
# as root or through sudo when it is there. Sourced by the scripts.

. "$(dirname "${BASH_SOURCE[0]}")/progress.sh"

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
  if [ "$(id -u)" -ne 0 ] && ! command -v sudo > /dev/null; then
    echo "missing: ${missing[*]} (no sudo here to install them)"
    say_how_to_install "${missing[@]}"
    return 1
  fi
  echo "installing with apt-get: ${missing[*]}"
  # Another package manager holding dpkg's lock (on a fresh machine, the
  # daily upgrade at boot) is waited for, within a bound, and said so.
  if lslocks --noheadings --output PATH 2> /dev/null | grep -q '^/var/lib/dpkg/lock'; then
    echo "another package manager is at work: waiting for it, at most $((dpkg_lock_wait / 60)) minutes"
  fi
  local log status=0
  log=$(mktemp)
  run_logged installing "$log" apt_get_install "${missing[@]}" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "installing them failed:"
    tail -n 30 "$log"
    say_how_to_install "${missing[@]}"
  fi
  rm -f "$log"
  return "$status"
}

# How long apt-get waits for another package manager's lock on dpkg.
dpkg_lock_wait=600

# apt_get_install PACKAGE...: apt's package lists updated, then the
# packages installed, as root or through sudo. Without a terminal sudo
# cannot ask for a password: it fails at once instead of waiting for one.
apt_get_install() {
  local as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo -n)
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout="$dpkg_lock_wait" update -qq &&
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout="$dpkg_lock_wait" install -y -qq "$@"
}

# may_install: whether installing can start here: as root, or through sudo
# with no password to ask for (none needed, or given already).
may_install() {
  [ "$(id -u)" -eq 0 ] || { command -v sudo > /dev/null && sudo -n true 2> /dev/null; }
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
