#!/usr/bin/env bash
# A loopback OpenSSH sshd (SFTP only) with a throwaway system user and a
# fresh ed25519 host key (needs root).
#   sshd_peer.sh [--port P]
# Prints "PORT USER PASSWORD DIR" once the port answers; the user's login
# folder is DIR/home, the server log DIR/sshd.log. TERM stops the server
# and removes the user and DIR.
set -euo pipefail
. "$(dirname "$0")/common.sh"
P=""
while [ $# -gt 0 ]; do
  case "$1" in
    --port) P="$2"; shift ;;
  esac
  shift
done
W=$(mktemp -d /tmp/zibpeer-ssh-XXXXXX); chmod 755 "$W"
PID=""; U=""
cleanup() { [ -n "$PID" ] && stop_pid "$PID"; [ -n "$U" ] && userdel "$U" 2>/dev/null; rm -rf "$W"; }
trap 'cleanup; exit 0' TERM INT
trap cleanup EXIT
make_user x "$W/home"
ssh-keygen -q -t ed25519 -N '' -f "$W/hostkey_ed25519"
mkdir -p /run/sshd
[ -n "$P" ] || P=$(free_port)
cat > "$W/sshd_config" <<CFG
Port $P
ListenAddress 127.0.0.1
HostKey $W/hostkey_ed25519
PidFile $W/sshd.pid
UsePAM no
PasswordAuthentication yes
KbdInteractiveAuthentication no
PubkeyAuthentication no
PermitRootLogin no
AllowUsers $U
StrictModes no
AuthorizedKeysFile none
X11Forwarding no
AllowTcpForwarding no
PrintMotd no
Subsystem sftp internal-sftp
ForceCommand internal-sftp
LogLevel VERBOSE
CFG
/usr/sbin/sshd -t -f "$W/sshd_config"
/usr/sbin/sshd -D -e -f "$W/sshd_config" </dev/null 2>"$W/sshd.log" & PID=$!
wait_port "$P"
echo "$P $U $PW $W"
wait "$PID" || true
