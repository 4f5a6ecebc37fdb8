#!/usr/bin/env bash
# Builds the fuzzers with clang's libFuzzer and runs each for a while.
#   fuzz/run.sh [seconds per fuzzer, default 120]
# Needs clang (and its libFuzzer runtime); not part of the test run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-120}
shared="${KESTRO_SHARED_DATA:-$root/../shared/data}"
out="$root/build/fuzz"
mkdir -p "$out"
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -I"$root" $(pkg-config --cflags simdjson))
libs=($(pkg-config --libs simdjson))

clang++ "${flags[@]}" "$root/fuzz/m3u_parser_fuzz.cpp" "$root/core/net/m3u_parser.cpp" \
  "$root/core/net/text_codec.cpp" -lz "${libs[@]}" -o "$out/m3u_parser_fuzz"
clang++ "${flags[@]}" "$root/fuzz/epg_regroup_fuzz.cpp" "$root/core/net/epg_regroup.cpp" \
  "$root/core/net/json_check.cpp" "${libs[@]}" -o "$out/epg_regroup_fuzz"

for pair in m3u_parser:m3u epg_regroup:epg; do
  name=${pair%%:*}
  seeds="$root/fuzz/corpus/${pair##*:}"
  corpus="$out/corpus_$name"
  mkdir -p "$corpus"
  extra=()
  # Real answers and playlists as further seeds, read in place.
  [[ $name == epg_regroup && -d "$shared/xtream" ]] && extra=("$shared/xtream")
  echo "== $name for ${seconds}s"
  "$out/${name}_fuzz" "$corpus" "$seeds" "${extra[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 2>&1 | grep -E "stat::number_of_executed_units|stat::peak_rss_mb|ERROR|crash-|Done" || true
done
