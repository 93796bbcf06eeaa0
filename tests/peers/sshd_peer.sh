#!/usr/bin/env bash
# A loopback OpenSSH sshd (SFTP only) with a throwaway system user and a
# fresh ed25519 host key (needs root).
#   sshd_peer.sh [--port P] [--cut OP NAME WHEN [--busy-after-cut]]
# Prints "PORT USER PASSWORD DIR" once sshd itself listens there (a port
# another program took first is given up for another; with --port, fails); the user's login
# folder is DIR/home, the server log DIR/sshd.log. TERM stops the server
# and removes the user and DIR. --cut serves SFTP through sftp_cut.py, which
# cuts one request off (see there); it writes to DIR/ctl.
set -euo pipefail
. "$(dirname "$0")/common.sh"
P=""
CUT=""
while [ $# -gt 0 ]; do
  case "$1" in
    --port) P="$2"; shift ;;
    --cut) CUT="$2 $3 $4"; shift 3 ;;
    --busy-after-cut) CUT="$CUT --busy-after-cut" ;;
  esac
  shift
done
peer_folder ssh
make_user x "$W/home"
ssh-keygen -q -t ed25519 -N '' -f "$W/hostkey_ed25519"
SFTP=internal-sftp
if [ -n "$CUT" ]; then
  install -m 755 "$(dirname "$0")/sftp_cut.py" "$W/sftp_cut.py"
  mkdir -p "$W/ctl"; chown "$U:$U" "$W/ctl"
  SFTP="/usr/bin/python3 $W/sftp_cut.py $W/ctl $CUT"
fi
mkdir -p /run/sshd
asked="$P"
for attempt in 1 2 3 4 5; do
[ -n "$asked" ] || P=$(free_port)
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
Subsystem sftp $SFTP
ForceCommand $SFTP
LogLevel VERBOSE
CFG
/usr/sbin/sshd -t -f "$W/sshd_config"
/usr/sbin/sshd -D -e -f "$W/sshd_config" </dev/null 2>"$W/sshd.log" & PID=$!
wait_own_port "$PID" "$P" && break
cat "$W/sshd.log" >&2; stop_pid "$PID"; PID=""
[ -z "$asked" ] && [ "$attempt" -lt 5 ] || exit 1
done
echo "$P $U $PW $W"
wait "$PID" || true
