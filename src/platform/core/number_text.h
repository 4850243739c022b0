#pragma once
// Numbers as text, the same on every target: the shortest text that reads
// back as the same value, in fixed or exponent notation, whichever is shorter
// (fixed on a tie), exactly as std::to_chars writes it; and strict parsing as
// std::from_chars does it (no leading space, no "+", no hex, the whole text).
//
// Where the standard library has floating-point to_chars and from_chars they
// are used. The portable forms below do the same with printf and strtod in
// the "C" locale, for a library that lacks them (the web toolchain's); they
// are compiled everywhere so the desktop tests can hold them to the standard
// ones value for value.
#include <span>
#include <string>
#include <string_view>

namespace sh {

std::string formatFloat(float v);
std::string formatDouble(double v);
// False (out untouched) unless the whole text is one finite number in range.
bool parseFloat(std::string_view text, float& out);
bool parseDouble(std::string_view text, double& out);
// `prefix` then formatFloat(v), written into `buf` (the prefix alone if the number does not
// fit), without touching the heap where to_chars is there: for log lines written every frame.
std::string_view formatFloatLine(std::span<char> buf, std::string_view prefix, float v);

namespace portable {
std::string formatFloat(float v);
std::string formatDouble(double v);
bool parseFloat(std::string_view text, float& out);
bool parseDouble(std::string_view text, double& out);
}  // namespace portable

}  // namespace sh
