#!/usr/bin/env bash
# The ssh pattern for real: a private sshd on 127.0.0.1 (its own configuration, host key and
# authorised key in a temporary folder) stands for the servers; GNU parallel runs brontelix-cli
# through it for two "machines" (a folder each) and one brontelix-cli merges the lists.
set -euo pipefail
cli=$1
skip() { echo "SKIP: $1" >&2; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "a private sshd needs root (it logs in as root)"
sshd=$(command -v sshd || echo /usr/sbin/sshd)
[ -x "$sshd" ] || skip "sshd is not installed (openssh-server)"
command -v ssh >/dev/null || skip "ssh is not installed (openssh-client)"
command -v parallel >/dev/null || skip "GNU parallel is not installed"
tmp=$(mktemp -d)
sshd_pid=
cleanup() {
  [ -n "$sshd_pid" ] && kill "$sshd_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
. "$(dirname "$0")/common.sh"
make_hosts

ssh-keygen -q -t ed25519 -N '' -f "$tmp/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$tmp/user_key"
cp "$tmp/user_key.pub" "$tmp/authorized_keys"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$tmp/sshd_config" <<CONFIG
Port $port
ListenAddress 127.0.0.1
HostKey $tmp/host_key
AuthorizedKeysFile $tmp/authorized_keys
StrictModes no
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
UsePAM no
PidFile $tmp/sshd.pid
CONFIG
mkdir -p /run/sshd # the privilege separation folder sshd insists on
"$sshd" -f "$tmp/sshd_config" -D -e 2>"$tmp/sshd.log" &
sshd_pid=$!
ssh_opts=(-p "$port" -i "$tmp/user_key" -o StrictHostKeyChecking=no
  -o UserKnownHostsFile=/dev/null -o BatchMode=yes -o LogLevel=ERROR)
# sshd listens once it has read its keys: try until it answers, a bounded number of times.
for _ in $(seq 100); do
  ssh "${ssh_opts[@]}" 127.0.0.1 true 2>/dev/null && break
  kill -0 "$sshd_pid" 2>/dev/null || { cat "$tmp/sshd.log" >&2; echo "FAIL: sshd ended" >&2; exit 1; }
  sleep 0.1
done
ssh "${ssh_opts[@]}" 127.0.0.1 true || { cat "$tmp/sshd.log" >&2; echo "FAIL: no login" >&2; exit 1; }

parallel --will-cite ssh "${ssh_opts[@]}" 127.0.0.1 "$cli" -q -s 0 --print json --host {} \
  "$tmp/DIR_{}" ::: a b | "$cli" -q -s 0 --input - --sort size --print json >"$tmp/merged.json"
check_merged "$tmp/merged.json"
echo "ok"
