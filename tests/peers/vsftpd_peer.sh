#!/usr/bin/env bash
# A loopback vsftpd with a throwaway system user (needs root).
#   vsftpd_peer.sh [--plain] [--implicit] [--port P]
# Default: explicit FTPS required on control and data (TLS cert in DIR/cert.pem).
# --plain: no TLS. --implicit: implicit TLS only.
# Prints "PORT USER PASSWORD DIR" once vsftpd itself listens there (a port
# another program took first is given up for another; with --port, fails); the user's login
# folder is DIR/home, the server log DIR/vsftpd.log. TERM stops the server
# and removes the user and DIR.
set -euo pipefail
. "$(dirname "$0")/common.sh"
mode=explicit; P=""
while [ $# -gt 0 ]; do
  case "$1" in
    --plain) mode=plain ;;
    --implicit) mode=implicit ;;
    --port) P="$2"; shift ;;
  esac
  shift
done
peer_folder ftp
make_user x "$W/home"
mkdir -p "$W/empty"; echo "$U" > "$W/users"; make_cert "$W"
asked="$P"
for attempt in 1 2 3 4 5; do
[ -n "$asked" ] || P=$(free_port)
cat > "$W/vsftpd.conf" <<CFG
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$P
background=NO
anonymous_enable=NO
local_enable=YES
write_enable=YES
local_umask=022
userlist_enable=YES
userlist_deny=NO
userlist_file=$W/users
secure_chroot_dir=$W/empty
pam_service_name=vsftpd
seccomp_sandbox=NO
connect_from_port_20=NO
pasv_enable=YES
pasv_address=127.0.0.1
vsftpd_log_file=$W/vsftpd.log
xferlog_enable=YES
log_ftp_protocol=YES
CFG
if [ "$mode" != plain ]; then cat >> "$W/vsftpd.conf" <<CFG
ssl_enable=YES
rsa_cert_file=$W/cert.pem
rsa_private_key_file=$W/key.pem
allow_anon_ssl=NO
force_local_logins_ssl=YES
force_local_data_ssl=YES
require_ssl_reuse=NO
ssl_ciphers=HIGH
CFG
fi
[ "$mode" = implicit ] && echo "implicit_ssl=YES" >> "$W/vsftpd.conf"
/usr/sbin/vsftpd "$W/vsftpd.conf" </dev/null >"$W/stdout.log" 2>&1 & PID=$!
wait_own_port "$PID" "$P" && break
cat "$W/stdout.log" >&2; stop_pid "$PID"; PID=""
[ -z "$asked" ] && [ "$attempt" -lt 5 ] || exit 1
done
echo "$P $U $PW $W"
wait "$PID" || true
