/*
 * Builds label text by wrapping strings in colour tags and by turning numbers into digits. The
 * colour functions all go through Wrap, and their int versions convert the number first; the two
 * distance functions pass the formatted number through FinishDistance.
 */
#include "game/framework/feedback/TT.h"

#include "engine/formats/NumberFormat.h"

std::string TT::Wrap(const char* colour, const std::string& text) {
  return startTag + colour + endStartTag + text + closeTag;
}

std::string TT::blue(int inVal) { return blue(std::to_string(inVal)); }
std::string TT::blue(const std::string& inVal) { return Wrap("DFC960", inVal); }
std::string TT::realBlue(int inVal) { return realBlue(std::to_string(inVal)); }
std::string TT::realBlue(const std::string& inVal) { return Wrap("6464DF", inVal); }
std::string TT::green(int inVal) { return green(std::to_string(inVal)); }
std::string TT::green(const std::string& inVal) { return Wrap("60FE60", inVal); }
std::string TT::red(int inVal) { return red(std::to_string(inVal)); }
std::string TT::red(const std::string& inVal) { return Wrap("F83636", inVal); }
std::string TT::black(const std::string& inVal) { return Wrap("000000", inVal); }
std::string TT::white(const std::string& inVal) { return Wrap("FFFFFF", inVal); }
std::string TT::slate(const std::string& inVal) { return Wrap("181818", inVal); }
std::string TT::grey(const std::string& inVal) { return Wrap("666666", inVal); }
std::string TT::yellow(const std::string& inVal) { return Wrap("E5E500", inVal); }
std::string TT::alpha(const std::string& inVal) { return Wrap("88FFFFFF", inVal); }

std::string TT::price(int inVal, bool /*useDP*/) { return std::to_string(inVal); }

std::string TT::xprice(int inVal) { return engine::GroupDigits(inVal, ","); }

// A text that is already long enough is not cut: 42 with a size of 5 becomes "00042", while 12345
// with a size of 3 stays as it is.
std::string TT::moarZeros(int inVal, int minSize) {
  std::string text = std::to_string(inVal);
  if (static_cast<int>(text.size()) < minSize) text.insert(0, static_cast<std::size_t>(minSize) - text.size(), '0');
  return text;
}

// The order of the two steps matters for an empty text, which first becomes ".0" and then "0.0".
// Likewise "12" becomes "12.0" and ".5" becomes "0.5".
std::string TT::FinishDistance(std::string text) {
  if (text.find('.') == std::string::npos) text += ".0";
  if (!text.empty() && text.front() == '.') text = "0" + text;
  return text;
}

std::string TT::formatDistance(float inVal) { return FinishDistance(engine::FormatCustom(inVal, "##,###.##")); }

std::string TT::newFormatDistance(float inVal) { return FinishDistance(engine::FormatCustom(inVal, "##,###.00")); }
