#!/bin/sh
# Starts a throw-away PostgreSQL 15 cluster on 127.0.0.1 for the tests of
# the external data sources, without systemd. The cluster lives in the
# folder given (default: a new temporary folder); a cluster already running
# there is stopped and made anew. As root the cluster runs as the user
# "postgres". Prints the settings the tests read:
#   OV_PG_PORT=<port>  OV_PG_USER=orvanel  OV_PG_PASSWORD=<password>
#   OV_PG_DATABASE=orvanel  OV_PG_DIR=<folder>
# Usage: eval "$(./scripts/start-postgres.sh build/pgcluster)"
set -eu
bin=/usr/lib/postgresql/15/bin
if [ ! -x "$bin/initdb" ]; then
  echo "start-postgres: PostgreSQL 15 is not installed" >&2
  exit 1
fi
dir=${1:-$(mktemp -d /tmp/orvanel-pg.XXXXXX)}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
run() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
if [ -f "$dir/data/postmaster.pid" ]; then
  run "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
fi
rm -rf "$dir/data"
[ "$(id -u)" = 0 ] && chown postgres "$dir"
# A password of this run only: the cluster is thrown away with it.
password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
printf '%s\n' "$password" >"$dir/pwfile"
[ "$(id -u)" = 0 ] && chown postgres "$dir/pwfile"
run "$bin/initdb" -D "$dir/data" -U orvanel --pwfile="$dir/pwfile" -A scram-sha-256 -E UTF8 --locale=C.UTF-8 \
  >"$dir/initdb.log" 2>&1
rm -f "$dir/pwfile"
port=54330
until run "$bin/pg_ctl" -D "$dir/data" -w -t 30 -l "$dir/server.log" \
  -o "-c listen_addresses=127.0.0.1 -p $port -k $dir" start >/dev/null 2>&1; do
  port=$((port + 1))
  if [ $port -gt 54360 ]; then
    echo "start-postgres: the server did not start (see $dir/server.log)" >&2
    exit 1
  fi
done
PGPASSWORD=$password "$bin/createdb" -h 127.0.0.1 -p "$port" -U orvanel orvanel
echo "OV_PG_PORT=$port"
echo "OV_PG_USER=orvanel"
echo "OV_PG_PASSWORD=$password"
echo "OV_PG_DATABASE=orvanel"
echo "OV_PG_DIR=$dir"
