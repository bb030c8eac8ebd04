#pragma once
// Small PNG and animated-PNG files for the promo tests and the local promo server: solid or
// patterned RGBA frames, 8-bit colour type 6, each animation frame a full-canvas fcTL + fdAT
// (the first one in IDAT), written chunk by chunk with zlib and CRC-32.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/formats/Checksum.h"
#include "engine/formats/Deflate.h"
#include "engine/formats/Png.h"

namespace zindle::test {

struct ApngFrame {
  engine::RgbaImage image;  // the canvas size
  uint16_t delayNum = 1;
  uint16_t delayDen = 10;
};

inline engine::RgbaImage SolidImage(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  engine::RgbaImage img{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
  for (size_t i = 0; i < img.pixels.size(); i += 4) {
    img.pixels[i] = r;
    img.pixels[i + 1] = g;
    img.pixels[i + 2] = b;
    img.pixels[i + 3] = a;
  }
  return img;
}

/// A plain PNG of a solid colour.
inline std::string SolidPng(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
  auto png = engine::EncodePng(SolidImage(w, h, r, g, b));
  return std::string(png.Value().begin(), png.Value().end());
}

namespace apng_detail {
inline void Be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}
inline void Be16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
inline void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Be32(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  Be32(out, engine::Crc32(typed));
}
// Scanlines with filter byte 0 (none).
inline std::vector<uint8_t> Scanlines(const engine::RgbaImage& img) {
  std::vector<uint8_t> raw;
  for (uint32_t y = 0; y < img.height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), img.pixels.begin() + size_t(y) * img.width * 4, img.pixels.begin() + size_t(y + 1) * img.width * 4);
  }
  return raw;
}
}  // namespace apng_detail

/// An animated PNG whose frames all cover the canvas (dispose none, blend source).
inline std::string AnimatedPng(const std::vector<ApngFrame>& frames) {
  using namespace apng_detail;
  const uint32_t w = frames.at(0).image.width, h = frames.at(0).image.height;
  std::vector<uint8_t> out = {137, 80, 78, 71, 13, 10, 26, 10};
  std::vector<uint8_t> ihdr;
  Be32(ihdr, w);
  Be32(ihdr, h);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  std::vector<uint8_t> actl;
  Be32(actl, static_cast<uint32_t>(frames.size()));
  Be32(actl, 0);
  Chunk(out, "acTL", actl);
  uint32_t sequence = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    std::vector<uint8_t> fctl;
    Be32(fctl, sequence++);
    Be32(fctl, w);
    Be32(fctl, h);
    Be32(fctl, 0);
    Be32(fctl, 0);
    Be16(fctl, frames[i].delayNum);
    Be16(fctl, frames[i].delayDen);
    fctl.push_back(0);
    fctl.push_back(0);
    Chunk(out, "fcTL", fctl);
    std::vector<uint8_t> z = engine::ZlibCompress(Scanlines(frames[i].image));
    if (i == 0) {
      Chunk(out, "IDAT", z);
    } else {
      std::vector<uint8_t> fdat;
      Be32(fdat, sequence++);
      fdat.insert(fdat.end(), z.begin(), z.end());
      Chunk(out, "fdAT", fdat);
    }
  }
  Chunk(out, "IEND", {});
  return std::string(out.begin(), out.end());
}

}  // namespace zindle::test
