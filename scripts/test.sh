#!/usr/bin/env bash
# Builds everything and runs every test headless; exits non-zero on any failure.
#   build/       the program and all tests (gcc)
#   build-asan/  core tests and fuzz targets with AddressSanitizer and UndefinedBehaviorSanitizer (clang)
#   build-tsan/  core tests with ThreadSanitizer (clang)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

./scripts/bootstrap.sh

jobs=$(nproc)
# Sanitizer builds run their tests a few at a time: each TLS handshake costs many times more there.
sanitizer_jobs=$(( jobs < 4 ? jobs : 4 ))
export CTEST_OUTPUT_ON_FAILURE=1
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Debian's libcurl, OpenSSL and cpp-httplib are not built for ThreadSanitizer, which cannot see
# their own atomics; what they do inside stays out of the reports, and our code is still checked.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$root/tests/tsan.supp"

configure () {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -Wno-dev "$@" > "$dir.configure.log" 2>&1 \
        || { cat "$dir.configure.log"; return 1; }
}

run_tests () {
    local dir=$1 parallel=$2; shift 2
    (cd "$dir" && ctest --output-on-failure -j "$parallel" --timeout 600 "$@")
}

echo "== layers"
./scripts/check-layers.sh

echo "== build (gcc)"
mkdir -p build
configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ninja -C build -j "$jobs"
run_tests build "$jobs"

# Sanitizer trees: optimised, with line tables only (enough for the reports' stack traces).
sanitizer_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
                 "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG"
                 "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG")

echo "== build-asan (clang, AddressSanitizer + UndefinedBehaviorSanitizer, fuzz targets)"
mkdir -p build-asan
CC=clang CXX=clang++ configure build-asan "${sanitizer_flags[@]}" -DVELM_CORE_ONLY=ON \
    -DVELM_BUILD_FUZZ=ON -DVELM_SANITIZER=address,undefined
ninja -C build-asan -j "$jobs"
run_tests build-asan "$sanitizer_jobs"

echo "== build-tsan (clang, ThreadSanitizer)"
mkdir -p build-tsan
CC=clang CXX=clang++ configure build-tsan "${sanitizer_flags[@]}" -DVELM_CORE_ONLY=ON -DVELM_SANITIZER=thread
ninja -C build-tsan -j "$jobs" velm_core_tests
run_tests build-tsan "$sanitizer_jobs"

echo "All test builds passed."
