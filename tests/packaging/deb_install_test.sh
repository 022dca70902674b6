#!/usr/bin/env bash
# Builds the .deb, installs it with dpkg, runs kestrand-cli from /usr/bin, and removes the
# package again. It changes the system, so it runs only when KESTRAND_TEST_DEB_INSTALL=1
# (scripts/test.sh --thorough sets it, as CI runs).
set -euo pipefail
build=$1
if [ "${KESTRAND_TEST_DEB_INSTALL:-}" != 1 ]; then
    echo "SKIP: set KESTRAND_TEST_DEB_INSTALL=1 to install the package"
    exit 77
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing a package needs root"
    exit 77
fi
if dpkg-query -W -f='${Status}' kestrand 2>/dev/null | grep -q 'install ok installed'; then
    echo "SKIP: a kestrand package is already installed here; not touching it"
    exit 77
fi
work=$(mktemp -d)
trap 'dpkg -r kestrand >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
deb=$(ls "$work"/kestrand_*.deb)
dpkg -i "$deb" >/dev/null

version=$(/usr/bin/kestrand-cli --version)
[ "$version" = "kestrand-cli $(dpkg-query -W -f='${Version}' kestrand)" ] ||
    { echo "FAIL: --version printed '$version'"; exit 1; }
printf 'a\tb\r\nc' >"$work/in.txt"
/usr/bin/kestrand-cli "$work/in.txt" "$work/out.txt"
[ "$(od -c <"$work/out.txt")" = "$(printf 'a<#9#>b\r\nc\r\n' | od -c)" ] ||
    { echo "FAIL: the installed program converted wrongly"; exit 1; }
[ -f /usr/share/applications/io.kestrand.Kestrand.desktop ] ||
    { echo "FAIL: no desktop entry"; exit 1; }
[ -f /usr/share/bash-completion/completions/kestrand-cli ] ||
    { echo "FAIL: no bash completion"; exit 1; }
# Debian's machine-readable form, with the license's text.
copyright=/usr/share/doc/kestrand/copyright
head -1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' &&
    grep -q '^License: MIT$' "$copyright" && grep -q '^ Permission is hereby granted' "$copyright" ||
    { echo "FAIL: $copyright is missing or not in Debian's form"; exit 1; }

dpkg -r kestrand >/dev/null
[ ! -e /usr/bin/kestrand-cli ] || { echo "FAIL: kestrand-cli is still there after removal"; exit 1; }
echo "PASS: $(basename "$deb") installed, ran from /usr/bin and was removed"
