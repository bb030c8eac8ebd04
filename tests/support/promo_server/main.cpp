// The local promo server as a program, for trying the promo feed in the desktop game:
//   build/tests/support/zindle_promo_server [seconds]
// prints the URL to give the game (zindle --promo-server URL) and serves for that long (default
// ten minutes). Every catalogue number has the same games: six square promos, one of them
// animated, and a tall one.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ApngWriter.h"
#include "tests/support/PromoServer.h"

namespace {

using zindle::test::ApngFrame;
using zindle::test::PromoServer;

// A promo tile: a colour field with a light band across it, so the pictures tell apart.
engine::RgbaImage Tile(uint32_t side, uint8_t r, uint8_t g, uint8_t b, uint32_t bandAt) {
  engine::RgbaImage img = zindle::test::SolidImage(side, side, r, g, b);
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x) {
      bool band = (x + y) / (side / 8) % 8 == bandAt % 8;
      bool edge = x < 4 || y < 4 || x >= side - 4 || y >= side - 4;
      if (!band && !edge) continue;
      uint8_t* p = &img.pixels[(size_t(y) * side + x) * 4];
      for (int c = 0; c < 3; ++c) p[c] = edge ? 255 : static_cast<uint8_t>((p[c] + 255) / 2);
    }
  return img;
}

std::string Png(const engine::RgbaImage& img) {
  auto png = engine::EncodePng(img);
  return std::string(png.Value().begin(), png.Value().end());
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 600;
  PromoServer server;
  struct Game {
    const char* slot;
    const char* name;
    uint8_t r, g, b;
  };
  const Game games[] = {{"1a", "skyrider", 230, 80, 40},  {"1b", "harbourbus", 40, 150, 220}, {"1c", "trucker", 70, 170, 60},
                        {"1d", "rally", 200, 60, 160},    {"1e", "ferry", 240, 190, 40},     {"1f", "stunts", 120, 90, 220},
                        {"2a", "citytaxi", 60, 60, 60}};
  std::vector<std::string> entries;
  int id = 1;
  for (const Game& g : games) {
    std::string file = std::string(g.name) + ".png";
    server.SetImage(file, Png(Tile(256, g.r, g.g, g.b, 3)));
    std::string animated;
    if (std::string(g.slot) == "1c") {
      std::vector<ApngFrame> frames;
      for (uint32_t f = 0; f < 8; ++f) frames.push_back({Tile(128, g.r, g.g, g.b, f), 1, 8});
      server.SetImage("trucker_anim.png", zindle::test::AnimatedPng(frames));
      animated = server.ImageUrl("trucker_anim.png");
    }
    std::string link = "https://play.google.com/store/apps/details?id=com.tarvel." + std::string(g.name);
    entries.push_back(PromoServer::Entry(g.slot, id++, 1767225600, true, link, server.ImageUrl(file), animated));
  }
  for (int number = 1; number <= 20; ++number) server.SetCatalogue(number, PromoServer::Catalogue(entries));
  std::printf("promo server: http://%s\n", server.Host().c_str());
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  std::printf("promo server: %d catalogue requests, %d image requests, %d pings\n", server.Count("/ad/*"),
              server.Count("/uploads/*"), server.Pings());
  return 0;
}
