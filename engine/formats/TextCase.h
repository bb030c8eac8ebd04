#pragma once
// Letter case of ASCII text, culture-invariant; other bytes pass through unchanged.

#include <string>
#include <string_view>

namespace engine {

std::string ToLowerInvariant(std::string_view text);
std::string ToUpperInvariant(std::string_view text);
/// Title case by the en-US rules: each word's first letter upper case and the rest lower case,
/// except words wholly in upper case, which stay (they read as acronyms). Words are runs of
/// letters, digits and apostrophes.
std::string ToTitleCase(std::string_view text);

}  // namespace engine
