#!/usr/bin/env bash
# Fails when a program holds the literal converter (engine/reference), which only tests, fuzz
# targets and benchmarks may link. Each program must show the production converter, so that a
# program without symbols cannot pass unseen.
set -euo pipefail
status=0
for program in "$@"; do
    symbols=$(nm -C "$program")
    if ! grep -q 'kotoami::ConvertBytes(' <<<"$symbols"; then
        echo "$program: no symbols of the converter to check" >&2
        status=1
    fi
    if grep -E 'kotoami::(ConvertTextLiteral|IsFullyConverted)\(' <<<"$symbols" >&2; then
        echo "$program: links the literal converter of engine/reference" >&2
        status=1
    fi
done
exit $status
