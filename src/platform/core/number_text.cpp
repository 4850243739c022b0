#include "platform/core/number_text.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#ifndef SH_NO_FLOAT_CHARCONV
#include <charconv>
#endif

namespace sh {

namespace portable {

namespace {

// Shortest decimal digits of v (no sign, no trailing zeros) and the exponent of the first
// digit: v = d1.d2d3... x 10^exp10. Tries 1, 2, ... significant digits; at each length the
// correctly rounded digits and their two neighbours are tried, since next to a power of two
// the gap below is half the gap above and the nearest digits may miss where a neighbour reads
// back. Among the candidates that read back, the one nearest v wins.
template <typename T>
void shortestDigits(T v, std::string& digits, int& exp10) {
    constexpr int kMaxDigits = std::numeric_limits<T>::max_digits10;
    const long double exact = v;
    for (int p = 1; p <= kMaxDigits; ++p) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*Le", p - 1, exact);
        const char* e = std::strchr(buf, 'e');
        std::string mant;
        for (const char* c = buf; c < e; ++c)
            if (*c >= '0' && *c <= '9') mant += *c;
        const long long m = std::atoll(mant.c_str());
        const int x = std::atoi(e + 1);
        bool found = false;
        long double bestDist = 0;
        // printf's digits first: on a tie (the value halfway between two) its even digit stays.
        for (long long cand : {m, m - 1, m + 1}) {
            if (cand <= 0) continue;
            std::string text = std::to_string(cand);
            // cand has p digits, or p + 1 when m + 1 carried over (10...0): same value, shifted.
            const int candExp = x + static_cast<int>(text.size()) - p;
            char num[80];
            std::snprintf(num, sizeof num, "%c.%se%d", text[0], text.c_str() + 1, candExp);
            const T back = std::is_same_v<T, float> ? static_cast<T>(std::strtof(num, nullptr))
                                                    : static_cast<T>(std::strtod(num, nullptr));
            if (back != v) continue;
            const long double dist = std::fabs(std::strtold(num, nullptr) - exact);
            if (found && dist >= bestDist) continue;
            found = true;
            bestDist = dist;
            digits = text;
            exp10 = candExp;
        }
        if (found) break;
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

std::string scientific(const std::string& d, int x) {
    std::string s(1, d[0]);
    if (d.size() > 1) s += "." + d.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "e%c%02d", x < 0 ? '-' : '+', x < 0 ? -x : x);
    return s + e;
}

std::string fixed(const std::string& d, int x) {
    const int n = static_cast<int>(d.size());
    if (x < 0) return "0." + std::string(static_cast<size_t>(-x - 1), '0') + d;
    if (n - 1 <= x) return d + std::string(static_cast<size_t>(x - (n - 1)), '0');
    return d.substr(0, static_cast<size_t>(x + 1)) + "." + d.substr(static_cast<size_t>(x + 1));
}

template <typename T>
std::string format(T v) {
    const std::string sign = std::signbit(v) ? "-" : "";
    if (std::isnan(v)) return sign + "nan";
    if (std::isinf(v)) return sign + "inf";
    if (v == 0) return sign + "0";
    std::string digits;
    int x = 0;
    shortestDigits(std::fabs(v), digits, x);
    std::string f = fixed(digits, x), s = scientific(digits, x);
    if (s.size() < f.size()) return sign + s;
    if (x >= static_cast<int>(digits.size())) {
        // Zeros padded out to the decimal point: digits nearer the value fit in the same
        // width, and the nearest text of that width is the one written.
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.0Lf", static_cast<long double>(std::fabs(v)));
        if (std::strlen(buf) == f.size()) f = buf;
    }
    return sign + f;
}

template <typename T>
bool parse(std::string_view text, T& out) {
    // from_chars takes an optional "-" and then a digit or "."; no space, no "+", no hex.
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    if (i >= text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) return false;
    if (text.size() > i + 1 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) return false;
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const T v = std::is_same_v<T, float> ? static_cast<T>(std::strtof(copy.c_str(), &end))
                                         : static_cast<T>(std::strtod(copy.c_str(), &end));
    // Out of range is an overflow or a value too small even for a subnormal (read as zero);
    // a subnormal result is a number like any other.
    if ((errno == ERANGE && v == 0) || end != copy.c_str() + copy.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

std::string formatFloat(float v) { return format(v); }
std::string formatDouble(double v) { return format(v); }
bool parseFloat(std::string_view text, float& out) { return parse(text, out); }
bool parseDouble(std::string_view text, double& out) { return parse(text, out); }

}  // namespace portable

#ifdef SH_NO_FLOAT_CHARCONV

std::string_view formatFloatLine(std::span<char> buf, std::string_view prefix, float v) {
    const size_t n = std::min(prefix.size(), buf.size());
    std::copy_n(prefix.begin(), n, buf.begin());
    const std::string text = portable::formatFloat(v);
    if (text.size() > buf.size() - n) return std::string_view(buf.data(), n);
    std::copy_n(text.begin(), text.size(), buf.begin() + n);
    return std::string_view(buf.data(), n + text.size());
}

std::string formatFloat(float v) { return portable::formatFloat(v); }
std::string formatDouble(double v) { return portable::formatDouble(v); }
bool parseFloat(std::string_view text, float& out) { return portable::parseFloat(text, out); }
bool parseDouble(std::string_view text, double& out) { return portable::parseDouble(text, out); }

#else

namespace {

template <typename T>
std::string format(T v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

template <typename T>
bool parse(std::string_view text, T& out) {
    T v{};
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

std::string_view formatFloatLine(std::span<char> buf, std::string_view prefix, float v) {
    const size_t n = std::min(prefix.size(), buf.size());
    std::copy_n(prefix.begin(), n, buf.begin());
    auto res = std::to_chars(buf.data() + n, buf.data() + buf.size(), v);
    const size_t end = res.ec == std::errc() ? static_cast<size_t>(res.ptr - buf.data()) : n;
    return std::string_view(buf.data(), end);
}

std::string formatFloat(float v) { return format(v); }
std::string formatDouble(double v) { return format(v); }
bool parseFloat(std::string_view text, float& out) { return parse(text, out); }
bool parseDouble(std::string_view text, double& out) { return parse(text, out); }

#endif

}  // namespace sh
