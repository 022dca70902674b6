#!/bin/bash
# kestrand-cli.exe writing to a full disk under Wine: it fails with the system's reason, the
# earlier output stays as it was and no temporary is left. The small tmpfs is mounted where
# Wine's own server, which opens the files, sees it: as root, in the machine's namespace.
set -euo pipefail

cli=$1
if [ "$(id -u)" != 0 ]; then
    echo "mounting the small disk needs root"
    exit 77
fi
work=$(mktemp -d)
disk=$work/disk
cleanup() {
    umount "$disk" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$disk"
mount -t tmpfs -o size=256k,mode=0755 kestrand-full "$disk"
earlier='the earlier output, which no failure may damage'
printf '%s\n' "$earlier" >"$disk/out.txt"
head -c 1048576 /dev/zero | tr '\0' x >"$work/in.txt"

status=0
/usr/lib/wine/wine64 "$cli" "Z:${work//\//\\}\\in.txt" "Z:${disk//\//\\}\\out.txt" \
    2>"$work/err" || status=$?

fail() {
    echo "FAIL: $*"
    exit 1
}
[ "$status" = 2 ] || fail "exit status $status instead of 2"
grep -q '^kestrand-cli: Stream write error: .*\.$' "$work/err" || fail "message: $(cat "$work/err")"
[ "$(cat "$disk/out.txt")" = "$earlier" ] || fail "the earlier output was changed"
left=$(ls -A "$disk")
[ "$left" = out.txt ] || fail "left behind: $left"
echo "disk full: $(cat "$work/err")"
