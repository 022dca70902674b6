#!/usr/bin/env bash
# An install into a staging folder holds exactly the files a desktop application needs.
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
actual=$(cd "$stage" && find . -type f -o -type l | sort)
expected="./usr/bin/kestrand
./usr/bin/kestrand-cli
./usr/share/applications/io.kestrand.Kestrand.desktop
./usr/share/bash-completion/completions/kestrand-cli
./usr/share/doc/kestrand/copyright
./usr/share/icons/hicolor/128x128/apps/io.kestrand.Kestrand.png
./usr/share/icons/hicolor/48x48/apps/io.kestrand.Kestrand.png
./usr/share/icons/hicolor/scalable/apps/io.kestrand.Kestrand.svg
./usr/share/man/man1/kestrand-cli.1
./usr/share/man/man1/kestrand.1
./usr/share/metainfo/io.kestrand.Kestrand.metainfo.xml"
if [ "$actual" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$actual") || true
    echo "FAIL: the installed files differ from the expected ones (< expected, > installed)"
    exit 1
fi
echo "PASS: $(echo "$actual" | wc -l) files installed, as expected"
