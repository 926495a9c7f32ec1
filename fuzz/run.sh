#!/usr/bin/env bash
# Builds the fuzz targets with clang in build/fuzz, writes the seed corpus and runs each
# target for a bounded time. Fails on any crash, sanitizer report or timeout.
#   fuzz/run.sh [SECONDS] [TARGET...]     default: 30 seconds each, every target
# FUZZ_ARGS adds libFuzzer options (for example -jobs=2 -workers=2).
set -euo pipefail
cd "$(dirname "$0")/.."
./install-deps.sh
seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(game_file saved_game ds_read compile execute_string ini picture)

# Absolute paths: the targets work in a scratch folder of their own.
build=$PWD/build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_FUZZ=ON \
  -DQUILLON_TESTS=OFF >/dev/null
if ! cmake --build "$build" -j"$(nproc)" --target quillon-fuzz-seeds $(printf 'fuzz_%s ' "${targets[@]}") \
    >"$build/build.log" 2>&1; then
  tail -n 60 "$build/build.log" >&2
  exit 1
fi

seeds=$build/seeds
rm -rf "$seeds"
"$build/fuzz/quillon-fuzz-seeds" "$seeds"

status=0
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  echo "== fuzz_$target for ${seconds}s"
  # -close_fd_mask=3 hides what games print; the fuzzer's and sanitizers' reports stay.
  # No leak scan after each input: the runner's registries grow with every new name,
  # which would make each input a costly scan (the sanitizer test build checks leaks).
  # Nor at exit: LeakSanitizer's thread-stopping now and then crashes there ("Tracer
  # caught signal") among the software renderer's threads, after the run has passed.
  if ! ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$build/fuzz/fuzz_$target" "$corpus" "$seeds/$target" -dict="$PWD/fuzz/quillon.dict" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -malloc_limit_mb=2048 -close_fd_mask=3 \
      -detect_leaks=0 \
      -artifact_prefix="$findings/" -print_final_stats=1 ${FUZZ_ARGS:-} 2>"$build/fuzz_$target.log"; then
    echo "fuzz_$target FAILED; its report is in $build/fuzz_$target.log, the input in $findings/" >&2
    tail -n 60 "$build/fuzz_$target.log" >&2
    status=1
  fi
  grep -E 'DONE +cov:' "$build/fuzz_$target.log" || true
done
exit $status
