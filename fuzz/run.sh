#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (address and undefined-
# behaviour sanitizers, the product's own CMake source lists) in
# build-fuzz/, and runs each for a while.
#   fuzz/run.sh [seconds per target, default 120] [target ...]
# Not part of the test run; there each target's corpus is replayed instead
# (ctest -R fuzz_corpus).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-120}
shift || true
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] && targets=(m3u_parser epg_regroup relay_input xmltv_reader bridge_request)
shared="${KESTRO_SHARED_DATA:-$root/../shared/data}"
build="$root/build-fuzz"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRO_FUZZ=ON \
  -DKESTRO_BUILD_TESTS=OFF -DKESTRO_WERROR=OFF -DKESTRO_SHARED_DATA="$shared" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/%/_fuzz}"

for name in "${targets[@]}"; do
  corpus="$build/corpus_$name"
  mkdir -p "$corpus"
  extra=()
  # Real answers as further seeds, read in place.
  [[ $name == m3u_parser && -d "$shared/m3u" ]] && extra=("$shared/m3u")
  [[ $name == epg_regroup && -d "$shared/xtream" ]] && extra=("$shared/xtream")
  [[ $name == xmltv_reader && -d "$shared/xmltv" ]] && extra=("$shared/xmltv")
  max_len=()
  [[ $name == relay_input || $name == bridge_request ]] && max_len=(-max_len=512)
  echo "== $name for ${seconds}s"
  "$build/fuzz/${name}_fuzz" "$corpus" "$root/fuzz/corpus/$name" "${extra[@]}" "${max_len[@]}" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/" 2>&1 |
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb|ERROR|SUMMARY|crash-|leak-|timeout-|Done" || true
done
