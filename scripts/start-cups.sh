#!/bin/sh
# Starts a CUPS scheduler of the test run's own with a cups-pdf queue, for the
# printing tests. Everything it uses lives in a private folder under /tmp
# that FOLDER/cups names and FOLDER/stop removes: its configuration, spool,
# cache, logs and socket (it listens on no network port), and the folder the
# queue writes its PDF files into. Its filters run as the user lp, who may not
# reach FOLDER (a clone below /root, mode 0700): hence the folder outside it.
# A scheduler of the machine's own keeps running and its configuration stays
# as it was.
#
# cups-pdf reads its settings only from /etc/cups, so the scheduler runs in a
# mount namespace of its own (unshare) in which FOLDER/etc stands in for
# /etc/cups; the machine's /etc/cups is never written. Needs root, no
# systemd (CI containers and chroots have none); without root it prints
# nothing and the printing tests skip.
#
# Prints the settings the tests read:
#   CUPS_SERVER=/tmp/orvanel-cups.XXXXXX/cups.sock
#   OV_CUPS_QUEUE=OrvanelPDF
#   OV_CUPS_PDF_DIR=/tmp/orvanel-cups.XXXXXX/pdf
# and leaves FOLDER/stop, which stops the scheduler and removes its folder.
#
# Usage: ./scripts/start-cups.sh FOLDER
set -eu
[ $# = 1 ] || {
  echo "usage: $0 FOLDER" >&2
  exit 2
}
queue=OrvanelPDF
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
if [ "$(id -u)" != 0 ]; then
  echo "start-cups: not root, no CUPS for the printing tests" >&2
  exit 0
fi
for tool in cupsd lpadmin lpstat unshare; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "start-cups: $tool is not installed" >&2
    exit 1
  }
done
[ -f "$ppd" ] || {
  echo "start-cups: cups-pdf (printer-driver-cups-pdf) is not installed" >&2
  exit 1
}
[ -d /etc/cups ] || {
  echo "start-cups: /etc/cups is missing (the cups-pdf package creates it)" >&2
  exit 1
}

# A scheduler left in the folder by an earlier run goes first.
[ -x "$1/stop" ] && "$1/stop"
rm -rf "$1"
mkdir -p "$1"
folder=$(cd "$1" && pwd)
dir=$(mktemp -d /tmp/orvanel-cups.XXXXXX)
ln -s "$dir" "$folder/cups"
mkdir -p "$dir/etc/ppd" "$dir/etc/ssl" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/pdf" "$dir/pdf-spool"
# The filters run as lp and read the jobs from the spool.
chmod 755 "$dir"
chmod 1777 "$dir/pdf"
socket="$dir/cups.sock"

cat >"$dir/etc/cups-files.conf" <<EOF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerKeychain $dir/etc/ssl
CreateSelfSignedCerts no
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/state/printcap
User lp
Group lp
SystemGroup root
FileDevice No
EOF
cat >"$dir/etc/cupsd.conf" <<EOF
LogLevel error
Listen $socket
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
# Every job goes to one folder, whoever sends it.
cat >"$dir/etc/cups-pdf.conf" <<EOF
Out $dir/pdf
AnonDirName $dir/pdf
Spool $dir/pdf-spool
Log $dir/log
UserUMask 0000
EOF

# The namespace's mounts stay its own: its root is made private where it is
# a mount point (not in a chroot); a mount that would still reach the
# machine's mounts (a chroot on a machine whose mounts are shared) is undone
# and the scheduler not started.
cat >"$dir/namespace.sh" <<'EOF'
mount --make-rprivate / 2>/dev/null
mount --bind "$1/etc" /etc/cups || exit 1
if awk '$5 == "/etc/cups" { for (i = 7; $i != "-"; i++) if ($i ~ /^shared:/) s = 1 } END { exit !s }' /proc/self/mountinfo; then
  umount /etc/cups
  echo "start-cups: a mount over /etc/cups would be seen outside the scheduler here" >&2
  exit 1
fi
exec cupsd -f -c "$1/etc/cupsd.conf" -s "$1/etc/cups-files.conf"
EOF
unshare --mount --propagation unchanged sh "$dir/namespace.sh" "$dir" </dev/null >"$dir/log/cupsd.out" 2>&1 &
echo $! >"$dir/cupsd.pid"
cat >"$folder/stop" <<EOF
#!/bin/sh
# Stops the scheduler that scripts/start-cups.sh started for this folder and
# removes the scheduler's folder.
pid=\$(cat "$dir/cupsd.pid" 2>/dev/null) || pid=
# Only the scheduler itself (the number may since have gone to another).
if [ -n "\$pid" ] && [ "\$(cat /proc/\$pid/comm 2>/dev/null)" = cupsd ] && kill "\$pid" 2>/dev/null; then
  i=0
  while kill -0 "\$pid" 2>/dev/null && [ \$i -lt 50 ]; do
    i=\$((i + 1))
    sleep 0.1
  done
fi
rm -rf "$dir" "$folder/cups"
exit 0
EOF
chmod +x "$folder/stop"

export CUPS_SERVER="$socket"
i=0
until [ -S "$socket" ] && lpstat -r 2>/dev/null | grep -q "is running"; do
  i=$((i + 1))
  if [ $i -gt 100 ] || ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
    echo "start-cups: the scheduler did not start:" >&2
    cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
    "$folder/stop"
    exit 1
  fi
  sleep 0.1
done
lpadmin -p "$queue" -E -v cups-pdf:/ -P "$ppd" 2>/dev/null
cupsenable "$queue"
cupsaccept "$queue"
echo "CUPS_SERVER=$socket"
echo "OV_CUPS_QUEUE=$queue"
echo "OV_CUPS_PDF_DIR=$dir/pdf"
