# Helpers shared by the peer scripts (sourced).
free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
# wait until a TCP connect to 127.0.0.1:PORT works (max 10 s)
wait_port() { local i; for i in $(seq "${2:-100}"); do (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0; sleep 0.1; done; echo "port $1 never answered" >&2; return 1; }
# TERM, wait up to 5 s, then KILL
stop_pid() { kill "$1" 2>/dev/null || return 0; local i; for i in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done; kill -9 "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
# self-signed certificate for 127.0.0.1 and localhost
make_cert() { openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost \
  -addext 'subjectAltName=IP:127.0.0.1,DNS:localhost' -keyout "$1/key.pem" -out "$1/cert.pem" 2>/dev/null; }
# throwaway system user with a random password; its home is $2
make_user() { U=peer$(openssl rand -hex 4); PW=$(openssl rand -hex 12)
  useradd --system --no-create-home --home-dir "$2" --shell /bin/sh --user-group "$U"
  echo "$U:$PW" | chpasswd; mkdir -p "$2"; chown "$U:$U" "$2"; }
