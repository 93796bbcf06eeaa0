#!/usr/bin/env bash
# A loopback vsftpd with a throwaway system user (needs root).
#   vsftpd_peer.sh [--plain] [--implicit] [--port P]
# Default: explicit FTPS required on control and data (TLS cert in DIR/cert.pem).
# --plain: no TLS. --implicit: implicit TLS only.
# Prints "PORT USER PASSWORD DIR" once the port answers; the user's login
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
W=$(mktemp -d /tmp/zibpeer-ftp-XXXXXX); chmod 755 "$W"
PID=""; U=""
cleanup() { [ -n "$PID" ] && stop_pid "$PID"; [ -n "$U" ] && userdel "$U" 2>/dev/null; rm -rf "$W"; }
trap 'cleanup; exit 0' TERM INT
trap cleanup EXIT
make_user x "$W/home"
mkdir -p "$W/empty"; echo "$U" > "$W/users"; make_cert "$W"
[ -n "$P" ] || P=$(free_port)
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
wait_port "$P"
echo "$P $U $PW $W"
wait "$PID" || true
