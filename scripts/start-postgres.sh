#!/bin/sh
# Starts a throw-away PostgreSQL 15 cluster of the test run's own on
# 127.0.0.1, for the tests of the external data sources; no systemd needed.
# What it uses lives in FOLDER: the cluster, its socket and its log. As root
# the cluster runs as the user "postgres", who may not reach FOLDER (a clone
# below /root): the cluster then lives in a private folder under /tmp that
# FOLDER/cluster names and FOLDER/stop removes. A server of the machine's own
# keeps running and is never used.
#
# Prints the settings the tests read:
#   OV_PG_PORT=<port>  OV_PG_USER=orvanel  OV_PG_PASSWORD=<password>
#   OV_PG_READER=orvanel_reader  OV_PG_READER_PASSWORD=<password>
#   OV_PG_DATABASE=orvanel  OV_PG_DIR=FOLDER
# and leaves FOLDER/stop, which stops the server. OV_PG_USER is the
# cluster's superuser, with which the tests make and check their tables;
# OV_PG_READER may only read the tables of the database (those its
# superuser makes later too), as a user's own role for the explorer should:
# the tests run typed queries with it.
#
# Usage: ./scripts/start-postgres.sh FOLDER
set -eu
[ $# = 1 ] || {
  echo "usage: $0 FOLDER" >&2
  exit 2
}
bin=/usr/lib/postgresql/15/bin
if [ ! -x "$bin/initdb" ]; then
  echo "start-postgres: PostgreSQL 15 is not installed" >&2
  exit 1
fi
if [ "$(id -u)" = 0 ] && ! id postgres >/dev/null 2>&1; then
  echo "start-postgres: the user postgres is missing (the postgresql package creates it)" >&2
  exit 1
fi

# A server left in the folder by an earlier run goes first.
[ -x "$1/stop" ] && "$1/stop"
rm -rf "$1"
mkdir -p "$1"
dir=$(cd "$1" && pwd)
run() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
cluster=$dir
if [ "$(id -u)" = 0 ]; then
  cluster=$(mktemp -d /tmp/orvanel-pg.XXXXXX)
  chown postgres "$cluster"
  ln -s "$cluster" "$dir/cluster"
fi

# Passwords of this run only: the cluster is thrown away with them.
password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
reader_password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
(umask 077 && printf '%s\n' "$password" >"$cluster/pwfile")
[ "$(id -u)" = 0 ] && chown postgres "$cluster/pwfile"
if ! run "$bin/initdb" -D "$cluster/data" -U orvanel --pwfile="$cluster/pwfile" -A scram-sha-256 -E UTF8 \
  --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
  rm -f "$cluster/pwfile"
  echo "start-postgres: initdb failed (see $dir/initdb.log)" >&2
  exit 1
fi
rm -f "$cluster/pwfile"

cat >"$dir/stop" <<EOF
#!/bin/sh
# Stops the server that scripts/start-postgres.sh started for this folder.
if [ -f "$cluster/data/postmaster.pid" ]; then
  if [ "\$(id -u)" = 0 ]; then
    runuser -u postgres -- "$bin/pg_ctl" -D "$cluster/data" -m fast -w -t 10 stop >/dev/null 2>&1
  else
    "$bin/pg_ctl" -D "$cluster/data" -m fast -w -t 10 stop >/dev/null 2>&1
  fi
fi
[ "$cluster" = "$dir" ] || rm -rf "$cluster"
exit 0
EOF
chmod +x "$dir/stop"

port=54330
until run "$bin/pg_ctl" -D "$cluster/data" -w -t 30 -l "$cluster/server.log" \
  -o "-c listen_addresses=127.0.0.1 -p $port -k $cluster" start >/dev/null 2>&1; do
  port=$((port + 1))
  if [ $port -gt 54360 ]; then
    echo "start-postgres: the server did not start (see $cluster/server.log)" >&2
    exit 1
  fi
done
if ! PGPASSWORD=$password "$bin/createdb" -h 127.0.0.1 -p "$port" -U orvanel orvanel; then
  "$dir/stop"
  echo "start-postgres: the database could not be made" >&2
  exit 1
fi
# The role with read rights only: no superuser, replication, server files
# or signals; it may read what the superuser puts into the schema public.
if ! PGPASSWORD=$password "$bin/psql" -h 127.0.0.1 -p "$port" -U orvanel -d orvanel -q -v ON_ERROR_STOP=1 \
  >"$dir/roles.log" 2>&1 <<EOF; then
CREATE ROLE orvanel_reader LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION PASSWORD '$reader_password';
REVOKE ALL ON DATABASE orvanel FROM PUBLIC;
GRANT CONNECT ON DATABASE orvanel TO orvanel_reader;
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
GRANT USAGE ON SCHEMA public TO orvanel_reader;
GRANT SELECT ON ALL TABLES IN SCHEMA public TO orvanel_reader;
ALTER DEFAULT PRIVILEGES FOR ROLE orvanel IN SCHEMA public GRANT SELECT ON TABLES TO orvanel_reader;
EOF
  "$dir/stop"
  echo "start-postgres: the reading role could not be made (see $dir/roles.log)" >&2
  exit 1
fi
echo "OV_PG_PORT=$port"
echo "OV_PG_USER=orvanel"
echo "OV_PG_PASSWORD=$password"
echo "OV_PG_READER=orvanel_reader"
echo "OV_PG_READER_PASSWORD=$reader_password"
echo "OV_PG_DATABASE=orvanel"
echo "OV_PG_DIR=$dir"
