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
    float x = std::asin(std::clamp(sx, -1.0f, 1.0f));
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    Vec3 deg = glm::degrees(Vec3(x, y, z));
    for (int i = 0; i < 3; ++i)
        if (deg[i] < 0) deg[i] += 360.0f;
    return deg;
}

float smoothstep(float a, float b, float t) {
    const float u = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * (u * u * (3.0f - 2.0f * u));
}

float eased(float from, float to, float s) {
    const float u = std::clamp(s, 0.0f, 1.0f);
    const float w = 3.0f * u * u - 2.0f * u * u * u;
    return from * (1.0f - w) + to * w;
}

float roundHalfEven(float v) { return std::nearbyint(v); }

std::string printable(const std::string& text) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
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

// Length of the UTF-8 sequence starting at text[i], or 0 when the bytes there are none.
size_t utf8Length(std::string_view text, size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    const size_t n = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > text.size()) return 0;
    if (n == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) return 0;  // C1 controls
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

}  // namespace

std::string textExcerpt(std::string_view text) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    size_t i = 0;
    while (i < text.size() && i < kExcerptBytes) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out.push_back(static_cast<char>(c));
            ++i;
        } else if (const size_t n = c >= 0x80 ? utf8Length(text, i) : 0; n > 0 && i + n <= kExcerptBytes) {
            out.append(text.substr(i, n));  // a whole character, printable as it is
            i += n;
        } else if (n > 0) {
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
