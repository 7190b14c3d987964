#!/usr/bin/env bash
# Fails when a source file of engine/ includes anything but a C++ standard header, the compiler's
# intrinsics headers (immintrin.h, wasm_simd128.h) or a file of engine/ itself: the engine builds
# on any platform with a C++ compiler, and POSIX, Qt and the like belong to the layers above it.
# Prints each offending line as FILE:LINE: TEXT.
set -euo pipefail
cd "$(dirname "$0")/.."

allowed=(
    # The C++ library (up to C++23).
    algorithm any array atomic barrier bit bitset charconv chrono compare complex concepts
    condition_variable coroutine deque exception execution expected filesystem flat_map flat_set
    format forward_list fstream functional future generator initializer_list iomanip ios iosfwd
    iostream istream iterator latch limits list locale map mdspan memory memory_resource mutex
    new numbers numeric optional ostream print queue random ranges ratio regex scoped_allocator
    semaphore set shared_mutex source_location span spanstream sstream stack stacktrace stdexcept
    stdfloat stop_token streambuf string string_view syncstream system_error thread tuple
    type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
    version
    # The C library, in its C++ form.
    cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg
    cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
    # The compiler's intrinsics.
    immintrin.h wasm_simd128.h
)
declare -A is_allowed
for h in "${allowed[@]}"; do is_allowed[$h]=1; done

bad=0
while IFS= read -r -d '' file; do
    dir=$(dirname "$file")
    line_no=0
    while IFS= read -r line || [ -n "$line" ]; do
        line_no=$((line_no + 1))
        [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\<\"])([^\>\"]*)[\>\"] ]] || continue
        name=${BASH_REMATCH[2]}
        if [ "${BASH_REMATCH[1]}" = '<' ]; then
            [ -n "${is_allowed[$name]:-}" ] && continue
        else
            # A header of the engine, beside the file or at the engine's root.
            [ -f "$dir/$name" ] || [ -f "engine/$name" ] && continue
        fi
        echo "$file:$line_no: $line" >&2
        bad=$((bad + 1))
    done < "$file"
done < <(find engine -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \
                                -o -name '*.inc' -o -name '*.ipp' \) -print0 | sort -z)

if [ "$bad" -gt 0 ]; then
    echo "check-engine-includes: $bad include(s) in engine/ that are no C++ standard header," \
         "no intrinsics header (immintrin.h, wasm_simd128.h) and no file of engine/;" \
         "code that needs them belongs in filter/, cli/ or above" >&2
    exit 1
fi
