#!/usr/bin/env bash
# Builds and runs the relay input fuzzer for a short while (default 60 s).
#   fuzz/run.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -I"$root" \
  "$root/fuzz/relay_input_fuzz.cpp" \
  "$root/core/proxy/relay_rules.cpp" "$root/core/proxy/url_text.cpp" \
  "$root/core/proxy/utf8_text.cpp" "$root/core/proxy/body_text.cpp" \
  "$root/core/net/http_client.cpp" "$root/core/net/profiles.cpp" \
  "$root/core/net/proxy_env.cpp" "$root/core/net/status_reason.cpp" "$root/core/common/log.cpp" \
  -lcurl -o "$out/relay_input_fuzz"
printf 'url=http%%3A%%2F%%2Fh%%2Flive%%2Fu%%2Fp%%2F1.ts' > "$out/corpus/seed1"
printf 'url=file:///etc/passwd&token=t' > "$out/corpus/seed2"
printf 'url=http://127.0.0.1:4242/stream%%3Furl%%3Dx' > "$out/corpus/seed3"
"$out/relay_input_fuzz" -max_total_time="${1:-60}" -max_len=512 "$out/corpus"
