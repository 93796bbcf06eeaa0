#!/usr/bin/env bash
# A private cupsd on 127.0.0.1 with its own folders and a raw queue that
# keeps every job's document (a system cupsd, if any, is left alone).
#   cups_peer.sh [--port P] [--queue NAME]
# Prints "CUPS_SERVER SPOOL QUEUE" once the queue accepts jobs (on a port
# cupsd itself listens on: a port another program took first is given up for
# another; with --port, fails), e.g.
# "127.0.0.1:40123 /tmp/zibpeer-cups-x/spool testq"; each job's document is
# then SPOOL/dNNNNN-001. TERM stops the server and removes its folder.
set -euo pipefail
. "$(dirname "$0")/common.sh"
P=""
Q="testq"
while [ $# -gt 0 ]; do
  case "$1" in
    --port) P="$2"; shift ;;
    --queue) Q="$2"; shift ;;
  esac
  shift
done
[ -x /usr/sbin/cupsd ] || { echo "cupsd is not installed" >&2; exit 2; }
peer_folder cups
mkdir -p "$W/etc/ppd" "$W/spool" "$W/cache" "$W/run" "$W/tmp" "$W/log"
chmod 1777 "$W/tmp"
# cupsd runs its filters and backends as lp: they must reach the spool.
chown -R lp:lp "$W/spool" "$W/cache" "$W/tmp" 2>/dev/null || true
asked="$P"
for attempt in 1 2 3 4 5; do
[ -n "$asked" ] || P=$(free_port)
cat > "$W/etc/cups-files.conf" <<CFG
ServerRoot $W/etc
RequestRoot $W/spool
CacheDir $W/cache
StateDir $W/run
TempDir $W/tmp
ErrorLog $W/log/error_log
AccessLog $W/log/access_log
PageLog $W/log/page_log
User lp
Group lp
SystemGroup root
CFG
cat > "$W/etc/cupsd.conf" <<CFG
Listen 127.0.0.1:$P
PreserveJobFiles Yes
PreserveJobHistory Yes
WebInterface No
Browsing No
DefaultAuthType None
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CFG
/usr/sbin/cupsd -f -c "$W/etc/cupsd.conf" -s "$W/etc/cups-files.conf" </dev/null >"$W/log/cupsd.out" 2>&1 & PID=$!
wait_own_port "$PID" "$P" "$W/log/error_log" && break
cat "$W/log/cupsd.out" "$W/log/error_log" >&2; rm -f "$W/log/error_log"; stop_pid "$PID"; PID=""
[ -z "$asked" ] && [ "$attempt" -lt 5 ] || exit 1
done
export CUPS_SERVER="127.0.0.1:$P"
# The queue takes a moment after the port opens.
for i in $(seq 50); do
  /usr/sbin/lpadmin -p "$Q" -E -v file:///dev/null 2>/dev/null && break
  sleep 0.1
done
lpstat -p "$Q" >/dev/null
echo "$CUPS_SERVER $W/spool $Q"
wait "$PID" || true
