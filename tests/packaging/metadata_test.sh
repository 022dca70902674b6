#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators.
set -euo pipefail
packaging=$1
for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
desktop-file-validate "$packaging/io.kestrand.Kestrand.desktop"
appstreamcli validate --no-net "$packaging/io.kestrand.Kestrand.metainfo.xml"
grep -q '<project_license>MIT</project_license>' "$packaging/io.kestrand.Kestrand.metainfo.xml" ||
    { echo "FAIL: the metainfo names no project license"; exit 1; }
