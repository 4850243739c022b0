#pragma once
// Shared value types and the maths helpers the game relies on.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <string_view>

#include "platform/core/number_text.h"  // formatFloat: "30", "12.5", "0.1"; formatFloatLine

namespace sh {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Mat4 = glm::mat4;
using Quat = glm::quat;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
};

// Euler angles in degrees, applied Z first, then X, then Y (R = Ry * Rx * Rz),
// so (90, 180, 0) turns a picture lying in the x-z plane up to face a camera
// that looks along +z.
Quat eulerToQuat(const Vec3& degrees);
Vec3 quatToEuler(const Quat& q);

// a + (b - a) * (3u^2 - 2u^3), u = t clamped to 0..1.
float smoothstep(float a, float b, float t);
// from * (1 - w) + to * w with w the smoothstep weight of s.
float eased(float from, float to, float s);
// Ties go to the even neighbour (2.5 -> 2, 3.5 -> 4).
float roundHalfEven(float v);

// The text with its control bytes (below 0x20, and 0x7f) written as \xNN, so a
// message quoting outside input stays one readable line.
std::string printable(const std::string& text);
// True when the text is well-formed UTF-8: no stray or missing continuation bytes, no
// overlong forms, no UTF-16 surrogates, nothing beyond U+10FFFF.
bool isUtf8(std::string_view text);
// The text with every byte that is not part of a well-formed UTF-8 character written as
// \xNN, so it can go where only UTF-8 may (a JSON string); UTF-8 text is returned unchanged.
std::string utf8Escaped(std::string_view text);
// Outside text quoted in a one-line error: at most kExcerptBytes of it, control and other
// non-printable bytes written \xNN (whole UTF-8 characters kept), a cut marked "...".
inline constexpr size_t kExcerptBytes = 60;
std::string textExcerpt(std::string_view text);

inline float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

}  // namespace sh
