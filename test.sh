#!/usr/bin/env bash
# Installs what the build needs, builds, and runs the whole test suite.
#   ./test.sh          Release build in build/release
#   ./test.sh asan     Debug build with AddressSanitizer and UBSan in build/asan
set -euo pipefail
cd "$(dirname "$0")"
./install-deps.sh

variant=${1:-release}
case "$variant" in
  release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DQUILLON_SANITIZE=ON) ;;
  *) echo "usage: $0 [release|asan]" >&2; exit 2 ;;
esac
cmake -S . -B "build/$variant" "${flags[@]}"
cmake --build "build/$variant" -j"$(nproc)"
cd "build/$variant"
ctest --output-on-failure -j"$(nproc)"
