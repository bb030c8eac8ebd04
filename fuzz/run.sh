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

# Animated PNG: the decoder's whole path, from chunks to decoded frame files; seeds are small
# animations of each colour type with every dispose and blend.
mkdir -p "$out/apng-seeds" "$out/apng-corpus"
cat > "$out/make_apng_seeds.cpp" <<'CPP'
#include <fstream>
#include "tests/engine/formats/ApngSamples.h"
namespace s = zindle::test::apng_samples;
int main(int, char** argv) {
  for (int type : {0, 2, 3, 4, 6}) {
    s::Image img;
    img.width = 7;
    img.height = 5;
    img.colorType = uint8_t(type);
    if (type == 3) img.plte = s::Noise(12, 1);
    img.hasTrns = type != 4 && type != 6;
    if (img.hasTrns) img.trns = type == 3 ? std::vector<uint8_t>{0, 128} : std::vector<uint8_t>{0, 1, 0, 2, 0, 3};
    int bpp = s::Bpp(img.colorType);
    for (int i = 0; i < 3; ++i) {
      s::Frame f;
      f.x = i;
      f.y = i / 2;
      f.w = 7 - i;
      f.h = 5 - i;
      f.dispose = uint8_t(i % 3);
      f.blend = uint8_t(i % 2);
      f.samples = s::Noise(size_t(f.w) * f.h * bpp, uint32_t(type * 10 + i), type == 3 ? 4 : 256);
      f.chunks = 2;
      img.frames.push_back(f);
    }
    auto file = s::Write(img);
    std::ofstream(std::string(argv[1]) + "/type" + std::to_string(type), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  }
}
CPP
clang++ -std=c++20 -O1 -I"$root" "$out/make_apng_seeds.cpp" "$root/engine/formats/Checksum.cpp" \
  "$root/engine/formats/Deflate.cpp" -lz -o "$out/make_apng_seeds"
"$out/make_apng_seeds" "$out/apng-seeds"
sources=("$root/engine/formats/Apng.cpp" "$root/engine/formats/Png.cpp" "$root/engine/formats/Checksum.cpp"
         "$root/engine/formats/Deflate.cpp")
run apng_decode_fuzz "$root/fuzz/apng_decode_fuzz.cpp" "$out/apng-corpus" "$out/apng-seeds"

# The promo catalogue: JSON reading and the merge into the stored record (header-only JSON).
mkdir -p "$out/ias-seeds" "$out/ias-corpus"
printf '%s' '{"slots":[{"slotid":"1a","adid":3,"updatetime":100,"active":true,"adurl":"https://play.google.com/store/apps/details?id=com.tarvel.bike&hl=en","imgurl":"http://ias.example/uploads/adverts/bike.png"},{"slotid":"1b","adid":4,"updatetime":7,"active":false,"adurl":"amzn://apps/android?p=com.tarvel.car","imgurl":"https://ias.example/uploads/adverts/car.jpg","animated_imgurl":"https://ias.example/uploads/adverts/car_anim.png"},{"slotid":"2a","adid":5,"updatetime":1,"active":true,"adurl":"x?adid=1&id=com.tarvel.taxi","imgurl":"https://ias.example/uploads/adverts/taxi.png"}]}' \
  > "$out/ias-seeds/catalogue"
printf '%s' '{"slots":[{"slotid":"1/a","adid":1},{"slotid":"3a"}]}' > "$out/ias-seeds/refused"
sources=("$root/game/promo/IASCatalogue.cpp" "$root/game/promo/IASRecords.cpp" "$root/engine/formats/Json.cpp")
for f in Base64 TextEncoding Nrbf NrbfWriter NrbfReader; do sources+=("$root/engine/formats/$f.cpp"); done
libs=()
run ias_catalogue_fuzz "$root/fuzz/ias_catalogue_fuzz.cpp" "$out/ias-corpus" "$out/ias-seeds"
exit $status
