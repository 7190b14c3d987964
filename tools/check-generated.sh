#!/usr/bin/env bash
# Regenerates every committed generated file into a temporary folder and fails on any
# difference from the committed copy.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0

python3 tools/gen_cp932.py "$tmp/Cp932Data.cpp"
if ! diff -u engine/Cp932Data.cpp "$tmp/Cp932Data.cpp"; then
    echo "engine/Cp932Data.cpp is out of date: run python3 tools/gen_cp932.py" >&2
    status=1
fi

cmake -DOUT="$tmp/LICENSE" -P tools/gen_license.cmake
if ! diff -u LICENSE "$tmp/LICENSE"; then
    echo "LICENSE is out of date: run cmake -DOUT=LICENSE -P tools/gen_license.cmake" >&2
    status=1
fi

cp README.md "$tmp/README.md"
python3 tools/gen_romaji_doc.py "$tmp/README.md"
if ! diff -u README.md "$tmp/README.md"; then
    echo "README.md's romaji spellings are out of date: run python3 tools/gen_romaji_doc.py README.md" >&2
    status=1
fi

exit $status
