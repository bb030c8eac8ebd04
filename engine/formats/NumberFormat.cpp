/*
 * Formats floating-point numbers as text with a fixed count of decimals, by a placeholder pattern,
 * or in the shortest form that reads back to the same value. Fixed and Custom share one path:
 * ToDecimal cuts the value to 7 or 15 significant digits, RoundTo rounds that decimal, and Split
 * gives the digit strings on both sides of the point. Rounding therefore works on decimal digits,
 * not on the binary value. RoundTrip goes its own way through std::to_chars, and GroupDigits
 * handles integers.
 */
#include "engine/formats/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

constexpr int kFloatDigits = 7;
constexpr int kDoubleDigits = 15;

// A value as decimal digits: 0.d1d2d3... x 10^exponent, digits without leading zeros.
struct Decimal {
  bool negative = false;
  std::string digits;  // empty for zero
  int exponent = 0;    // position of the decimal point from the left of digits
};

Decimal ToDecimal(double value, int significant) {
  Decimal d;
  d.negative = std::signbit(value);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", significant - 1, std::fabs(value));
  // buf: "d.ddddde+XX"
  std::string s(buf);
  size_t e = s.find('e');
  d.digits = s.substr(0, 1) + (e > 2 ? s.substr(2, e - 2) : "");
  d.exponent = std::atoi(s.c_str() + e + 1) + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.exponent = 0;
  return d;
}

// Rounds half away from zero, keeping `decimals` digits after the point.
void RoundTo(Decimal& d, int decimals) {
  // Number of leading digits to keep. Below zero, even the first digit lies too far right to round
  // up. At zero it still can: 0.06 to one decimal has digits 6 and exponent -1, and the carry
  // below makes it 0.1.
  int keep = d.exponent + decimals;
  if (keep < 0 || d.digits.empty()) {
    if (keep < 0) d.digits.clear();
    return;
  }
  if (keep >= static_cast<int>(d.digits.size())) return;
  // The digits were already cut to the type's precision, so the double 2.675, stored slightly
  // below that, arrives as exactly 2675 and rounds to 2.68.
  bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    // All kept digits were nines, so the number gains a place: 9.96 to one decimal goes from 99 to
    // 100 and the exponent from 1 to 2, giving 10.
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    } else {
      ++d.digits[i];
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.exponent = 0;
}

std::string Group(const std::string& integer, std::string_view sep) {
  std::string out;
  size_t n = integer.size();
  for (size_t i = 0; i < n; ++i) {
    // Counts from the right end, so 1234567 gets separators before the 2 and the 5. Expects digits
    // only; a sign would be counted as one.
    if (i > 0 && (n - i) % 3 == 0) out += sep;
    out += integer[i];
  }
  return out;
}

// Integer and fraction digit strings of a rounded decimal.
void Split(const Decimal& d, std::string& integer, std::string& fraction) {
  integer.clear();
  fraction.clear();
  int n = static_cast<int>(d.digits.size());
  // Zeros fill places the digits don't reach: digits 12 with exponent 4 give integer 1200, and
  // digit 5 with exponent -1 gives fraction 05. The integer stays empty for values below one.
  for (int i = 0; i < d.exponent; ++i) integer += i < n ? d.digits[i] : '0';
  for (int i = d.exponent; i < n; ++i) fraction += i < 0 ? '0' : d.digits[i];
}

std::string Special(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-Infinity" : "Infinity";
}

std::string Fixed(double value, int significant, int decimals, bool grouped) {
  if (!std::isfinite(value)) return Special(value);
  if (decimals < 0) decimals = 0;
  Decimal d = ToDecimal(value, significant);
  RoundTo(d, decimals);
  std::string integer, fraction;
  Split(d, integer, fraction);
  if (integer.empty()) integer = "0";
  fraction.resize(decimals, '0');
  // A value that rounds to zero loses its sign, so -0.001 with two decimals gives 0.00.
  std::string out = (d.negative && !d.digits.empty()) ? "-" : "";
  out += grouped ? Group(integer, ",") : integer;
  if (decimals > 0) out += "." + fraction;
  return out;
}

std::string Custom(double value, int significant, std::string_view pattern) {
  if (!std::isfinite(value)) return Special(value);
  size_t first = pattern.find_first_of("#0.,");
  size_t last = pattern.find_last_of("#0.,");
  // Without a placeholder the pattern is returned as it is and the value doesn't appear.
  if (first == std::string_view::npos) return std::string(pattern);
  std::string_view prefix = pattern.substr(0, first);
  std::string_view body = pattern.substr(first, last - first + 1);
  std::string_view suffix = pattern.substr(last + 1);
  size_t point = body.find('.');
  std::string_view intPart = body.substr(0, point);
  std::string_view fracPart = point == std::string_view::npos ? std::string_view{} : body.substr(point + 1);
  bool grouped = false;
  int minInt = 0;
  bool seenZero = false;
  for (size_t i = 0; i < intPart.size(); ++i) {
    char c = intPart[i];
    // A "," between digit placeholders turns grouping on; one at the end would scale instead.
    if (c == ',' && i + 1 < intPart.size()) grouped = true;
    if (c == '0') seenZero = true;
    // Every placeholder from the first 0 onwards demands a digit: "000" turns 7 into 007, and
    // "#,##0" demands one.
    if (seenZero && (c == '0' || c == '#')) ++minInt;
  }
  int maxFrac = 0, minFrac = 0;
  for (size_t i = 0; i < fracPart.size(); ++i) {
    if (fracPart[i] == '0' || fracPart[i] == '#') ++maxFrac;
    // The last 0 sets the minimum, so a # before it counts too: "#0" after the point demands two
    // digits.
    if (fracPart[i] == '0') minFrac = maxFrac;
  }
  Decimal d = ToDecimal(value, significant);
  RoundTo(d, maxFrac);
  std::string integer, fraction;
  Split(d, integer, fraction);
  if (static_cast<int>(integer.size()) < minInt) integer.insert(0, minInt - integer.size(), '0');
  if (static_cast<int>(fraction.size()) < minFrac) fraction.resize(minFrac, '0');
  std::string out(prefix);
  // The minus goes ahead of the literal prefix, not between prefix and digits.
  if (d.negative && !d.digits.empty()) out = "-" + out;
  out += grouped ? Group(integer, ",") : integer;
  if (!fraction.empty()) out += "." + fraction;
  out += suffix;
  return out;
}

// Instantiated for each type because the shortest digits depend on it: 0.1f gives 0.1, but widened
// to double first it would need many more digits.
template <class T>
std::string RoundTrip(T value, int precision) {
  if (!std::isfinite(value)) return Special(value);
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string s(buf, res.ptr);
  // s: "[-]d[.ddd]e[+-]XX"
  bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  size_t e = s.find('e');
  std::string digits = s.substr(0, 1) + (e > 1 ? s.substr(2, e - 2) : "");
  int exp10 = std::atoi(s.c_str() + e + 1);  // value = d.ddd x 10^exp10
  // Position of the point counted from the first digit. For a float, 1234567 has point 7 and stays
  // plain, while 1E+07 has 8 and keeps its exponent; 0.0001 has -3 and stays plain, while 1E-05
  // has -4.
  int point = exp10 + 1;
  std::string out = negative ? "-" : "";
  // Plain notation from 1E-05 up to the type's precision, as the runtime switches.
  if (point > precision || point < -3) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char ex[16];
    std::snprintf(ex, sizeof ex, "E%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
    return out + ex;
  }
  // The three plain layouts by example: 0.0012 has point -2 and gets two zeros before digits 12;
  // 1200 has point 4 and gets two after them; 12.5 has point 2 and is split inside its digits.
  if (point <= 0) return out + "0." + std::string(-point, '0') + digits;
  if (point >= static_cast<int>(digits.size())) return out + digits + std::string(point - digits.size(), '0');
  return out + digits.substr(0, point) + "." + digits.substr(point);
}

}  // namespace

std::string FormatFixed(float value, int decimals) { return Fixed(value, kFloatDigits, decimals, false); }
std::string FormatFixed(double value, int decimals) { return Fixed(value, kDoubleDigits, decimals, false); }
std::string FormatNumber(float value, int decimals) { return Fixed(value, kFloatDigits, decimals, true); }
std::string FormatNumber(double value, int decimals) { return Fixed(value, kDoubleDigits, decimals, true); }
std::string FormatCustom(float value, std::string_view pattern) { return Custom(value, kFloatDigits, pattern); }
std::string FormatCustom(double value, std::string_view pattern) { return Custom(value, kDoubleDigits, pattern); }
std::string FormatRoundTrip(float value) { return RoundTrip(value, kFloatDigits); }
std::string FormatRoundTrip(double value) { return RoundTrip(value, kDoubleDigits); }

std::string GroupDigits(int64_t value, std::string_view separator) {
  std::string digits = std::to_string(value);
  bool negative = value < 0;
  // The sign is cut from the text instead of negating the value, which would overflow for the
  // smallest int64_t. Left in place, it would turn -123 into "-,123".
  if (negative) digits.erase(0, 1);
  return (negative ? "-" : "") + Group(digits, separator);
}

}  // namespace engine
