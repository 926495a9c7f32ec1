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
ctest --output-on-failure -j"$(nproc)" && exit 0
# LeakSanitizer's own thread-stopping now and then crashes after a test has passed
# ("Tracer caught signal"). Only tests that failed that way alone run again, up to three
# times; any other failure stands.
log=Testing/Temporary/LastTest.log
failed=$(sed -n 's/^[0-9]*://p' Testing/Temporary/LastTestsFailed.log)
for name in $failed; do
    awk -v t="$name" '$0 ~ "^[0-9]+/[0-9]+ Test: " t "$" {on=1} on && /^Test (Passed|Failed)/ {exit}
        on && /Tracer caught signal/ {found=1} END {exit !found}' "$log" || exit 1
    grep -qE "^\[  FAILED  \]" <(awk -v t="$name" '$0 ~ "^[0-9]+/[0-9]+ Test: " t "$" {on=1}
        on && /^Test (Passed|Failed)/ {exit} on' "$log") && exit 1
done
echo "Running again, alone, the tests whose sanitizer crashed after they passed: $failed"
ctest --output-on-failure --rerun-failed --repeat until-pass:3
