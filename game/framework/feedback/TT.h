#pragma once
// TT: static text helpers for labels: colour markup around a text and the game's number texts.
// Numbers use invariant formats, so a price reads the same on every device.

#include <string>

class TT {
 public:
  static inline const std::string startTag = "[";
  static inline const std::string endStartTag = "]";
  static inline const std::string closeTag = "[-]";

  // --- Colour markup: "[" + colour + "]" + text + "[-]" -----------------------------------------
  static std::string blue(int inVal);
  static std::string blue(const std::string& inVal);
  static std::string realBlue(int inVal);
  static std::string realBlue(const std::string& inVal);
  static std::string green(int inVal);
  static std::string green(const std::string& inVal);
  static std::string red(int inVal);
  static std::string red(const std::string& inVal);
  static std::string black(const std::string& inVal);
  static std::string white(const std::string& inVal);
  static std::string slate(const std::string& inVal);
  static std::string grey(const std::string& inVal);
  static std::string yellow(const std::string& inVal);
  static std::string alpha(const std::string& inVal);

  // --- Numbers ----------------------------------------------------------------------------------
  /// Plain decimal text; `useDP` has no effect.
  static std::string price(int inVal, bool useDP = false);
  /// Decimal digits grouped by threes with "," (the invariant currency group separator).
  static std::string xprice(int inVal);
  /// Decimal text padded on the left with "0" to `minSize` characters.
  static std::string moarZeros(int inVal, int minSize);
  /// Grouped thousands and up to two decimals; always shows a decimal point and a leading digit.
  static std::string formatDistance(float inVal);
  /// Grouped thousands and exactly two decimals.
  static std::string newFormatDistance(float inVal);

 private:
  static std::string Wrap(const char* colour, const std::string& text);
  static std::string FinishDistance(std::string text);
};
