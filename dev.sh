#!/usr/bin/env bash
# Sets up a Debian 12 machine for Kotoami, builds it, and starts the program or runs the tests.
#
#   ./dev.sh run [FILE]   install what is missing, build, start the desktop program
#   ./dev.sh test         install what is missing, build, run every test (both configurations)
#   ./dev.sh build        install what is missing and build the dev configuration
#   ./dev.sh deps         only install what is missing
set -euo pipefail
cd "$(dirname "$0")"

packages=(
    g++ clang clang-format-14 cmake ninja-build python3 pkg-config git
    libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools libqt6printsupport6 qt6-translations-l10n qt6-l10n-tools
    fonts-ipafont-gothic poppler-utils desktop-file-utils appstream valgrind dpkg-dev
)

deps() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

jobs=$(nproc)

build() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j "$jobs"
}

case "${1:-}" in
    deps) deps ;;
    build) deps; build dev ;;
    run)
        shift
        deps; build dev
        exec build/dev/app/kotoami "$@"
        ;;
    test)
        deps
        # Every source file as .clang-format has it (clang-format 14), before the long builds.
        bash tools/check-format.sh
        build dev
        ctest --preset dev -j "$jobs"
        # The same tests with AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets
        # run briefly; the equality tests compare fewer texts in this slower build.
        build asan-ubsan
        KOTOAMI_EQUALITY_SCALE=0.1 UBSAN_OPTIONS=print_stacktrace=1 \
            ctest --preset asan-ubsan -j "$jobs"
        bash tools/check-generated.sh
        ;;
    *)
        sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
        exit 2
        ;;
esac
