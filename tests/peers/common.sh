# Helpers shared by the peer scripts (sourced).
free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
# wait until a TCP connect to 127.0.0.1:PORT works (max 10 s)
wait_port() { local i; for i in $(seq "${2:-100}"); do (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0; sleep 0.1; done; echo "port $1 never answered" >&2; return 1; }
# wait until process PID itself listens on 127.0.0.1:PORT (max 10 s); a
# port that answers may be another program's, so only the kernel's word on
# who holds the listening socket counts. Fails at once when PID ends or its
# log LOG (if given) says the address is in use.
wait_own_port() { local i; for i in $(seq 100); do
    kill -0 "$1" 2>/dev/null || { echo "the server ended before it listened on port $2" >&2; return 1; }
    ss -Htlnp "sport = :$2" 2>/dev/null | grep -q "pid=$1," && return 0
    [ -n "${3:-}" ] && grep -qs "in use" "$3" && { echo "port $2 is another program's" >&2; return 1; }
    sleep 0.1; done
  echo "port $2 was never the server's own" >&2; return 1; }
# TERM, wait up to 5 s, then KILL
stop_pid() { kill "$1" 2>/dev/null || return 0; local i; for i in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done; kill -9 "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
# self-signed certificate for 127.0.0.1 and localhost
make_cert() { openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost \
  -addext 'subjectAltName=IP:127.0.0.1,DNS:localhost' -keyout "$1/key.pem" -out "$1/cert.pem" 2>/dev/null; }
# throwaway system user with a random password; its home is $2
make_user() { U=peer$(openssl rand -hex 4); PW=$(openssl rand -hex 12)
  useradd --system --no-create-home --home-dir "$2" --shell /bin/sh --user-group "$U"
  echo "$U:$PW" | chpasswd; mkdir -p "$2"; chown "$U:$U" "$2"; }
# A private folder W for one peer, and traps that stop the server (PID),
# remove the throwaway user (U) and the folder however the script ends.
peer_folder() { W=$(mktemp -d "/tmp/zibpeer-$1-XXXXXX"); chmod 755 "$W"; PID=""; U=""
  trap 'peer_cleanup; exit 0' TERM INT; trap peer_cleanup EXIT; }
peer_cleanup() { [ -n "$PID" ] && stop_pid "$PID"; [ -n "$U" ] && userdel "$U" 2>/dev/null; rm -rf "$W"; PID=""; U=""; }
