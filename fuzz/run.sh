#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers) outside
# the CMake build and runs each for a bounded time. Usage: fuzz/run.sh [seconds per target]
# Prints each target's executions; exits non-zero when a target crashed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
out=${ZINDLE_FUZZ_DIR:-$root/build-fuzz}
mkdir -p "$out"
cxx=${CXX_FUZZ:-clang++}
if ! command -v "$cxx" >/dev/null; then
  echo "fuzz: $cxx not found; install clang and libclang-rt-14-dev" >&2
  exit 2
fi
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root")
formats=(Base64 TextEncoding UrlEscape Nrbf NrbfWriter NrbfReader)
sources=()
for f in "${formats[@]}"; do sources+=("$root/engine/formats/$f.cpp"); done

# Seeds: streams our writer makes from the test samples.
seeds="$out/nrbf-seeds"
mkdir -p "$seeds" "$out/nrbf-corpus" "$out/url-corpus"
cat > "$out/make_seeds.cpp" <<'CPP'
#include <fstream>
#include "tests/engine/formats/NrbfSamples.h"
#include "engine/formats/NrbfWriter.h"
int main(int, char** argv) {
  for (const char* name : {"settings-default", "settings", "analytics", "promo", "mix"}) {
    auto r = engine::nrbf::Serialize(zindle::test::nrbf_samples::Make(name));
    std::ofstream(std::string(argv[1]) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(r.Value().buffer.data()), r.Value().length);
  }
}
CPP
clang++ -std=c++20 -O1 -I"$root" "$out/make_seeds.cpp" "${sources[@]}" -o "$out/make_seeds"
"$out/make_seeds" "$seeds"
printf 'a%%c3%%a9+b%%zz%%4' > "$out/url-corpus/seed1"

status=0
libs=()
run() {
  local name=$1 src=$2 corpus=$3
  shift 3
  "$cxx" "${flags[@]}" "$src" "${sources[@]}" ${libs[@]+"${libs[@]}"} -o "$out/$name"
  echo "== $name: $seconds s"
  if ! "$out/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$out/$name-" "$corpus" "$@" > "$out/$name.log" 2>&1; then
    echo "$name: CRASH, see $out/$name.log"
    status=1
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb|ERROR|SUMMARY" "$out/$name.log" || true
}
run nrbf_reader_fuzz "$root/fuzz/nrbf_reader_fuzz.cpp" "$out/nrbf-corpus" "$seeds"
run url_unescape_fuzz "$root/fuzz/url_unescape_fuzz.cpp" "$out/url-corpus"

# PNG decoding links libpng and zlib; seeds are small images of each colour type.
mkdir -p "$out/png-seeds" "$out/png-corpus"
cat > "$out/make_png_seeds.cpp" <<'CPP'
#include <fstream>
#include "engine/formats/Png.h"
int main(int, char** argv) {
  for (unsigned w : {1u, 3u, 17u}) {
    engine::RgbaImage img{w, 2, std::vector<uint8_t>(w * 2 * 4)};
    for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = static_cast<uint8_t>(i * 37 + (i % 4 == 3 ? 0 : w));
    auto png = engine::EncodePng(img);
    std::ofstream(std::string(argv[1]) + "/rgba" + std::to_string(w), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.Value().data()), png.Value().size());
  }
}
CPP
clang++ -std=c++20 -O1 -I"$root" "$out/make_png_seeds.cpp" "$root/engine/formats/Png.cpp" -lpng -lz -o "$out/make_png_seeds"
"$out/make_png_seeds" "$out/png-seeds"
sources=("$root/engine/formats/Png.cpp")
libs=(-lpng -lz)
run png_decode_fuzz "$root/fuzz/png_decode_fuzz.cpp" "$out/png-corpus" "$out/png-seeds"
exit $status
