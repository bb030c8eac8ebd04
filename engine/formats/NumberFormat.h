#pragma once
// Invariant-culture number texts in the runtime's format strings: "F<n>", "N<n>", custom
// patterns such as "##,###.##" or "#,##0", and round-trip text ("R"). Float values are first
// taken to 7 significant digits and doubles to 15, then rounded half away from zero, as the
// runtime's formatter does; so 2.675 with "F2" gives "2.68".

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// "F<decimals>": no grouping, exactly `decimals` decimals ("F0" of 2.5f is "3").
std::string FormatFixed(float value, int decimals);
std::string FormatFixed(double value, int decimals);

/// "N<decimals>": groups of three with ",", exactly `decimals` decimals.
std::string FormatNumber(float value, int decimals);
std::string FormatNumber(double value, int decimals);

/// A custom pattern of "#", "0", "," and "." (literal text before and after is kept):
/// "##,###.##" gives "1,234.5" for 1234.5 and ".5" for 0.5; "#,##0" gives "0" for 0.
std::string FormatCustom(float value, std::string_view pattern);
std::string FormatCustom(double value, std::string_view pattern);

/// Shortest text that reads back as the same value: "0.1", "1E+15", "1E-05", "-0".
std::string FormatRoundTrip(float value);
std::string FormatRoundTrip(double value);

/// Decimal digits of `value` with `separator` before every group of three from the right.
std::string GroupDigits(int64_t value, std::string_view separator = ",");

}  // namespace engine
