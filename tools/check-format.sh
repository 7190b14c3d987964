#!/usr/bin/env bash
# Fails when a tracked .cpp or .h file differs from what clang-format 14 makes of it with the
# tree's .clang-format; prints the files and the difference. engine/Cp932Data.cpp is generated
# and stays as its generator writes it.
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format-14}
if ! "$format" --version | grep -q 'version 14\.'; then
    echo "check-format: $format is not clang-format 14 (apt-get install clang-format-14)" >&2
    exit 2
fi

differ=()
while IFS= read -r -d '' file; do
    [ "$file" = engine/Cp932Data.cpp ] && continue
    if ! "$format" --style=file "$file" | diff -u --label "$file" --label "$file (formatted)" \
            "$file" - >&2; then
        differ+=("$file")
    fi
done < <(git ls-files -z -- '*.cpp' '*.h')

if [ ${#differ[@]} -gt 0 ]; then
    echo "check-format: ${#differ[@]} file(s) differ from .clang-format:" >&2
    printf '  %s\n' "${differ[@]}" >&2
    echo "fix with: $format -i ${differ[*]}" >&2
    exit 1
fi
