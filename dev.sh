#!/usr/bin/env bash
# Sets up a Debian 12 machine for Kotoami, builds it, and starts the program or runs the tests.
#
#   ./dev.sh run [FILE]   install what building and running need, build the program, start it
#   ./dev.sh test         install the tests' tool chain too, build, run every test (both
#                         configurations)
#   ./dev.sh build        install the tool chain and build the dev configuration
#   ./dev.sh web [PORT]   install the tool chain, build the web page, serve it on 127.0.0.1
#   ./dev.sh deps         only install what is missing (the whole tool chain)
#
# Builds use $JOBS parallel jobs when it is set, otherwise as many as there are cores.
set -euo pipefail
cd "$(dirname "$0")"

# What building and running the desktop program and the filter need.
program_packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6printsupport6 qt6-svg-dev qt6-translations-l10n
    qt6-l10n-tools fonts-ipafont-gothic gettext
)
# What the tests, benchmarks, fuzzers and checks need on top.
test_packages=(
    clang clang-format-14 python3 git libgtest-dev libgmock-dev libbenchmark-dev
    libclang-rt-14-dev poppler-utils desktop-file-utils appstream valgrind dpkg-dev
    emscripten googletest chromium locales
)

# install PACKAGE...: the ones that are missing, with apt-get.
install() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
# The locales the tests run the programs under, generated where they are missing.
test_locales=(ja_JP.UTF-8 en_US.UTF-8)
gen_locales() {
    local missing=()
    for l in "${test_locales[@]}"; do
        locale -a 2>/dev/null | grep -qix "${l%.UTF-8}.utf8" || missing+=("$l")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Generating locales: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    for l in "${missing[@]}"; do
        # Uncommented where /etc/locale.gen lists it, added where it does not.
        "${sudo[@]}" sed -i "s/^# *\($l UTF-8\)\$/\1/" /etc/locale.gen
        grep -qx "$l UTF-8" /etc/locale.gen || echo "$l UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    done
    "${sudo[@]}" locale-gen >/dev/null
}
deps() {
    install "${program_packages[@]}" "${test_packages[@]}"
    gen_locales
    # Node.js and npm for the web package and its tests: the machine's own when it has them.
    command -v node >/dev/null && command -v npm >/dev/null || install nodejs npm
}

# The web tests' packages (playwright-core, and the peers of the benchmark) as package-lock.json
# pins them; playwright-core drives the system's chromium and downloads no browser.
web_deps() {
    [ web/node_modules/.package-lock.json -nt web/package-lock.json ] && return 0
    (cd web && npm ci --no-audit --no-fund --loglevel=error)
}

jobs=${JOBS:-$(nproc)}

build() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j "$jobs"
}

case "${1:-}" in
    deps) deps ;;
    build) deps; build dev ;;
    web)
        deps; web_deps; build wasm
        exec node web/tools/serve.mjs build/wasm/web/site "${2:-8080}"
        ;;
    run)
        shift
        install "${program_packages[@]}"
        # The release configuration builds no tests; only the program itself.
        cmake --preset release >/dev/null
        cmake --build --preset release -j "$jobs" --target kotoami
        exec build/release/app/kotoami "$@"
        ;;
    test)
        deps
        # Every source file as .clang-format has it (clang-format 14), before the long builds.
        bash tools/check-format.sh
        # The engine needs the C++ standard library only: its includes say so, and it builds
        # alone, without the rest of the tree.
        bash tools/check-engine-includes.sh
        cmake -S engine -B build/engine-alone -G Ninja -DKOTOAMI_WERROR=ON >/dev/null
        cmake --build build/engine-alone -j "$jobs" --target kotoami_engine kotoami_reference
        build dev
        ctest --preset dev -j "$jobs"
        # The engine as WebAssembly: its own tests, the npm package and the page (in Chromium),
        # checked against the dev build's kotoami-convert.
        web_deps
        # The web JavaScript as Prettier formats it, and ESLint's recommended rules.
        (cd web && npm run --silent lint)
        build wasm
        # The engine's own tests run under Node.js too (every walk of this build, the
        # WebAssembly SIMD one among them), comparing fewer texts than natively.
        KOTOAMI_EQUALITY_SCALE=0.1 ctest --preset wasm -j "$jobs"
        # The same tests with AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets
        # run briefly; the equality tests compare fewer texts in this slower build.
        build asan-ubsan
        KOTOAMI_EQUALITY_SCALE=0.1 UBSAN_OPTIONS=print_stacktrace=1 \
            ctest --preset asan-ubsan -j "$jobs"
        bash tools/check-generated.sh
        ;;
    *)
        sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
        exit 2
        ;;
esac
