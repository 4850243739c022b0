/*
 * Turns Euler degrees into quaternions and back, eases values between two ends, and makes outside
 * text fit to quote. The text functions share no state. Those that care about UTF-8 step through
 * the bytes with utf8Length, whose 0 means that no well-formed character starts here; the caller
 * then rejects the text or handles that one byte alone and tries again at the next.
 */
#include "platform/core/types.h"

#include <algorithm>
#include <cmath>

namespace sh {

Quat eulerToQuat(const Vec3& d) {
    const Vec3 r = glm::radians(d);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 quatToEuler(const Quat& q) {
    // Inverse of R = Ry * Rx * Rz: read x from the matrix's (1,2) entry.
    const glm::mat3 m = glm::mat3_cast(q);
    // glm is column-major: m[col][row]
    const float sx = -m[2][1];
    // Rounding can leave sx a hair outside -1..1, where asin gives NaN, so it is clamped first.
    float x = std::asin(std::clamp(sx, -1.0f, 1.0f));
    float y, z;
    // Near x = +-90 degrees cos x is almost 0, both atan2 calls below would work on noise, and y
    // and z turn about the same axis. The other branch therefore puts the whole turn into y and
    // leaves z at 0: (90, 30, 10) comes back as (90, 20, 0), the same rotation.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    Vec3 deg = glm::degrees(Vec3(x, y, z));
    // Negative angles move up a full turn, so -90 reads as 270.
    for (int i = 0; i < 3; ++i)
        if (deg[i] < 0) deg[i] += 360.0f;
    return deg;
}

// With a = 10, b = 20 and t = 0.25 the weight is 0.0625 * 2.5 = 0.15625, giving 11.5625.
float smoothstep(float a, float b, float t) {
    const float u = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * (u * u * (3.0f - 2.0f * u));
}

// Blending two products makes s = 1 give exactly `to`; a + (b - a) can miss it by a rounding step.
float eased(float from, float to, float s) {
    const float u = std::clamp(s, 0.0f, 1.0f);
    const float w = 3.0f * u * u - 2.0f * u * u * u;
    return from * (1.0f - w) + to * w;
}

// nearbyint follows the current rounding mode, so this relies on the default, to nearest even.
float roundHalfEven(float v) { return std::nearbyint(v); }

std::string printable(const std::string& text) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    // The bytes must be unsigned: as signed chars, those from 0x80 up would be negative and fail
    // the test below. Here they pass unchanged, well-formed or not.
    for (unsigned char c : text) {
        if (c >= 0x20 && c != 0x7f) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        out += "\\x";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
    return out;
}

namespace {

// The length of the well-formed UTF-8 character that starts text[at], or 0 when none does.
size_t utf8Length(std::string_view text, size_t at) {
    // The caller must pass at < text.size(), since the lead byte is read unchecked.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xbf;  // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf)
        n = 2;
    else if (lead >= 0xe0 && lead <= 0xef) {
        n = 3;
        if (lead == 0xe0)
            lo = 0xa0;  // overlong below U+0800
        else if (lead == 0xed)
            hi = 0x9f;  // U+D800..U+DFFF are UTF-16's surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        n = 4;
        if (lead == 0xf0)
            lo = 0x90;  // overlong below U+10000
        else if (lead == 0xf4)
            hi = 0x8f;  // beyond U+10FFFF
    } else {
        return 0;  // a continuation byte, an overlong lead (0xc0, 0xc1) or 0xf5..0xff
    }
    // The length test comes first so that no byte past the end is read.
    if (at + n > text.size() || byte(at + 1) < lo || byte(at + 1) > hi) return 0;
    for (size_t i = 2; i < n; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xbf) return 0;
    return n;
}

// U+0080..U+009F, the C1 controls: well-formed, but not for a one-line message.
bool isC1Control(std::string_view text, size_t at) {
    return static_cast<unsigned char>(text[at]) == 0xc2 && at + 1 < text.size() &&
           static_cast<unsigned char>(text[at + 1]) < 0xa0;
}

}  // namespace

bool isUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t n = utf8Length(text, at);
        if (n == 0) return false;
        at += n;
    }
    return true;
}

std::string utf8Escaped(std::string_view text) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        // Control characters below 0x80 count as characters of length 1 and are copied as they
        // are.
        if (const size_t n = utf8Length(text, at)) {
            out.append(text, at, n);
            at += n;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[at++]);
        out += "\\x";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
    return out;
}

std::string textExcerpt(std::string_view text) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    size_t i = 0;
    // The limit counts bytes read, not written: an escaped byte takes four characters of output.
    while (i < text.size() && i < kExcerptBytes) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out.push_back(static_cast<char>(c));
            ++i;
        } else if (const size_t n = c >= 0x80 && !isC1Control(text, i) ? utf8Length(text, i) : 0;
                   n > 0 && i + n <= kExcerptBytes) {
            out.append(text.substr(i, n));  // a whole character, printable as it is
            i += n;
        } else if (n > 0) {
            // After 59 plain bytes a two-byte character would end at 61, past the limit of 60, so
            // it is left out whole.
            break;  // a character the cut would split
        } else {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
            ++i;
        }
    }
    if (i < text.size()) out += "...";
    return out;
}

}  // namespace sh
