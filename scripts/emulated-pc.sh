# The emulated PC the trials boot (QEMU, no KVM needed): a minimal Debian
# made with mmdebstrap from this machine's apt sources, with a kernel, a
# share with the host (9p) and a runner that runs as root each script the
# host drops in the share (scripts/emulated_pc.py drives it). Sourced by
# the trials, which need root and install the rest (check_trial_machine).

. "$(dirname "${BASH_SOURCE[0]}")/packages.sh"

# check_trial_machine FOLDER [PACKAGE...]: fails unless the trial can run
# here (as root, FOLDER not there yet); installs what every trial needs
# (QEMU, mmdebstrap, python3, mkfs.ext4) and the trial's own PACKAGEs
# where they are missing.
check_trial_machine() {
  [ "$(id -u)" -eq 0 ] || { echo "run this as root"; exit 1; }
  [ ! -e "$1" ] || { echo "$1 exists: give another folder or remove it"; exit 1; }
  shift
  install_packages qemu-system-x86 mmdebstrap python3 e2fsprogs "$@" || exit 1
}

# make_guest FOLDER [MMDEBSTRAP-OPTION...]: the guest's tree in
# FOLDER/tree, with the packages the trial adds (--include, hooks), made
# into FOLDER/image.img with its kernel beside it; FOLDER/share is shared.
make_guest() {
  local root=$1 sources= file
  shift
  for file in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list; do
    [ -n "$sources" ] || [ ! -s "$file" ] || sources=$file
  done
  local tree=$root/tree
  mkdir -p "$root/share/run"
  mmdebstrap --quiet --variant=important --include=linux-image-amd64,kbd,systemd-sysv,udev,kmod "$@" \
    "$(. /etc/os-release && echo "$VERSION_CODENAME")" "$tree" "$sources"
  printf '9p\n9pnet_virtio\n' >> "$tree/etc/modules"
  mkdir -p "$tree/mnt/share"
  echo 'share /mnt/share 9p trans=virtio,version=9p2000.L,cache=none,nofail 0 0' >> "$tree/etc/fstab"
  # Each script dropped into the share's run folder is run, its output kept.
  cat > "$tree/usr/local/sbin/trial-runner" << 'EOF'
#!/bin/sh
touch /mnt/share/ready
while :; do
  for script in /mnt/share/run/*.sh; do
    [ -e "$script" ] || continue
    sh "$script" > "$script.log" 2>&1
    mv "$script" "$script.done"
  done
  sleep 0.1
done
EOF
  chmod 755 "$tree/usr/local/sbin/trial-runner"
  cat > "$tree/etc/systemd/system/trial-runner.service" << 'EOF'
[Unit]
Description=Runs the trial's scripts from the share
RequiresMountsFor=/mnt/share
[Service]
ExecStart=/usr/local/sbin/trial-runner
[Install]
WantedBy=multi-user.target
EOF
  ln -sf /etc/systemd/system/trial-runner.service "$tree/etc/systemd/system/multi-user.target.wants/trial-runner.service"
}

# make_image FOLDER [SIZE]: the tree as the guest's disk (2G unless
# given), its kernel beside it.
make_image() {
  local root=$1 size=${2:-2G}
  cp "$(ls "$root"/tree/boot/vmlinuz-* | head -n 1)" "$root/vmlinuz"
  cp "$(ls "$root"/tree/boot/initrd.img-* | head -n 1)" "$root/initrd.img"
  mkfs.ext4 -q -F -d "$root/tree" "$root/image.img" "$size"
}

# free_port: a port on the loopback no one holds now.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# boot_guest FOLDER PORT [QEMU-OPTION...]: the guest started in the
# background (its pid in qemu_pid, killed when the trial exits), its serial
# line on the loopback's PORT, its monitor on FOLDER/monitor.sock.
boot_guest() {
  local root=$1 port=$2
  shift 2
  qemu-system-x86_64 -m 1024 -nic none -kernel "$root/vmlinuz" -initrd "$root/initrd.img" \
    -append "root=/dev/vda rw quiet nomodeset console=tty1" \
    -drive "file=$root/image.img,if=virtio,format=raw" -display none -vga std \
    -monitor "unix:$root/monitor.sock,server,nowait" -serial "telnet:127.0.0.1:$port,server,nowait" \
    -virtfs "local,path=$root/share,mount_tag=share,security_model=none" "$@" > "$root/qemu.log" 2>&1 &
  qemu_pid=$!
  trap 'kill "$qemu_pid" 2> /dev/null || true' EXIT
}
