#!/usr/bin/env bash
# Builds the Debian package of the program, with Debian's hardening flags, and checks it
# with lintian. The package ends up in build-package/.
#   scripts/package.sh [CMAKE OPTIONS...]   for example -DVELM_SITE_ORIGIN=https://store.example.com
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/bootstrap.sh

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)

mkdir -p build-package
cmake -S . -B build-package -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DVELM_BUILD_TESTS=OFF \
    "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CFLAGS) $cppflags" \
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" \
    "$@" > build-package.configure.log 2>&1 \
    || { cat build-package.configure.log; exit 1; }
ninja -C build-package
(cd build-package && cpack -G DEB)

deb=$(ls build-package/orvo-velm_*_amd64.deb)
lintian --fail-on error "$deb"
echo "Package: $deb"
