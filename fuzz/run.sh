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

clang++ "${flags[@]}" "$root/fuzz/m3u_parser_fuzz.cpp" "$root/core/net/m3u_parser.cpp" "$root/core/net/byte_scan.cpp" \
  "$root/core/net/text_codec.cpp" "$root/core/common/text.cpp" "$root/core/common/utf8.cpp" -lz "${libs[@]}" \
  -o "$out/m3u_parser_fuzz"
clang++ "${flags[@]}" "$root/fuzz/epg_regroup_fuzz.cpp" "$root/core/net/epg_regroup.cpp" \
  "$root/core/net/json_check.cpp" "${libs[@]}" -o "$out/epg_regroup_fuzz"
clang++ "${flags[@]}" "$root/fuzz/relay_input_fuzz.cpp" \
  "$root/core/proxy/relay_rules.cpp" "$root/core/proxy/url_text.cpp" \
  "$root/core/proxy/utf8_text.cpp" "$root/core/proxy/body_text.cpp" \
  "$root/core/net/http_client.cpp" "$root/core/net/profiles.cpp" \
  "$root/core/net/proxy_env.cpp" "$root/core/net/status_reason.cpp" "$root/core/common/log.cpp" "$root/core/common/text.cpp" \
  -lcurl -o "$out/relay_input_fuzz"

clang++ "${flags[@]}" "$root/fuzz/xmltv_reader_fuzz.cpp" "$root/core/guide/xmltv_reader.cpp" \
  "$root/core/guide/xmltv_time.cpp" "$root/core/guide/guide_collector.cpp" "$root/core/guide/programme_records.cpp" \
  -o "$out/xmltv_reader_fuzz"

# Seeds of the relay's query decoding.
mkdir -p "$out/seeds_relay"
printf 'url=http%%3A%%2F%%2Fh%%2Flive%%2Fu%%2Fp%%2F1.ts' > "$out/seeds_relay/seed1"
printf 'url=file:///etc/passwd&token=t' > "$out/seeds_relay/seed2"
printf 'url=http://127.0.0.1:4242/stream%%3Furl%%3Dx' > "$out/seeds_relay/seed3"

for pair in m3u_parser:fuzz/corpus/m3u epg_regroup:fuzz/corpus/epg relay_input:build/fuzz/seeds_relay \
  xmltv_reader:fuzz/corpus/xmltv; do
  name=${pair%%:*}
  seeds="$root/${pair#*:}"
  corpus="$out/corpus_$name"
  mkdir -p "$corpus"
  extra=()
  # Real answers as further seeds, read in place.
  [[ $name == epg_regroup && -d "$shared/xtream" ]] && extra=("$shared/xtream")
  [[ $name == xmltv_reader && -d "$shared/xmltv" ]] && extra=("$shared/xmltv")
  max_len=()
  [[ $name == relay_input ]] && max_len=(-max_len=512)
  echo "== $name for ${seconds}s"
  "$out/${name}_fuzz" "$corpus" "$seeds" "${extra[@]}" "${max_len[@]}" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 2>&1 | grep -E "stat::number_of_executed_units|stat::peak_rss_mb|ERROR|crash-|Done" || true
done
