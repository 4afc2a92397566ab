#!/bin/sh
# Starts a CUPS scheduler with a PDF queue for the printing tests, without
# systemd (CI containers and chroots have none). Run as root; prints the
# settings the tests read:
#   OV_CUPS_QUEUE=OrvanelPDF
#   OV_CUPS_PDF_DIR=<folder where the queue writes its PDF files>
# Usage: eval "$(./scripts/start-cups.sh)"
set -eu
queue=OrvanelPDF
out=/var/spool/cups-pdf/orvanel
if [ "$(id -u)" != 0 ]; then
  echo "start-cups: not root, no CUPS for the printing tests" >&2
  exit 0
fi
if ! command -v cupsd >/dev/null 2>&1; then
  echo "start-cups: cupsd is not installed" >&2
  exit 1
fi
mkdir -p "$out" /run/cups
chmod 1777 "$out"
# Every job goes to one folder, whoever sends it.
conf=/etc/cups/cups-pdf.conf
sed -i -e "s|^#\{0,1\}Out .*|Out $out|" -e "s|^#\{0,1\}AnonDirName .*|AnonDirName $out|" "$conf"
if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  cupsd
fi
i=0
until lpstat -r 2>/dev/null | grep -q "is running"; do
  i=$((i + 1))
  if [ $i -gt 50 ]; then
    echo "start-cups: cupsd did not start" >&2
    exit 1
  fi
  sleep 0.2
done
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
lpstat -p "$queue" >/dev/null 2>&1 || lpadmin -p "$queue" -E -v cups-pdf:/ -P "$ppd"
cupsenable "$queue" 2>/dev/null || true
cupsaccept "$queue" 2>/dev/null || true
echo "OV_CUPS_QUEUE=$queue"
echo "OV_CUPS_PDF_DIR=$out"
