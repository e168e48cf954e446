/*
 * Implements quaternion construction, conversion and interpolation, and the ray and plane test.
 * Angles are degrees at the interface and radians inside. Quaternion::Slerp builds a SlerpArc and
 * evaluates it once, so a single interpolation and a stored arc go through the same arithmetic and
 * give the same result.
 */
#include "engine/Math.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace engine {

namespace {
constexpr float DEG = std::numbers::pi_v<float> / 180.0f;
}

// Uses half the angle: 90 degrees about Y gives sine and cosine of 45, so (0, 0.707, 0, 0.707).
Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
    const Vector3 n = axis.Normalized();
    const float half = deg * DEG * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    return AngleAxis(yDeg, {0, 1, 0}) * AngleAxis(xDeg, {1, 0, 0}) * AngleAxis(zDeg, {0, 0, 1});
}

// The clamp matters because rounding can push the sine just past 1, where asin returns NaN.
// Negative angles come back with 360 added, so -90 about X reads as 270.
Vector3 Quaternion::EulerAngles() const {
    // Inverse of Euler(): Y * X * Z order.
    const float sinX = std::clamp(2.0f * (w * x - y * z), -1.0f, 1.0f);
    const float ex = std::asin(sinX);
    float ey, ez;
    if (std::abs(sinX) < 0.9999f) {
        ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
        ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
    } else {
        // With X within about 0.8 degrees of straight up or down, Y and Z turn about nearly the
        // same axis and can't be told apart, so the whole turn goes to Y.
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
        ez = 0;
    }
    auto wrap = [](float d) { return d < 0 ? d + 360.0f : d; };
    return {wrap(ex / DEG), wrap(ey / DEG), wrap(ez / DEG)};
}

Quaternion Quaternion::Normalized() const {
    const float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l == 0)
        return identity();
    return {x / l, y / l, z / l, w / l};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpArc(a, b).At(t);
}

SlerpArc::SlerpArc(Quaternion from, Quaternion to) : a(from), b(to) {
    float cosTheta = Quaternion::Dot(a, b);
    // A quaternion and its negative are the same rotation; flipping one end when the dot is
    // negative picks the shorter arc.
    if (cosTheta < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    // For so small an angle the sine that At would divide by is near zero, so At blends linearly
    // and normalizes instead.
    nearlySame = cosTheta > 0.9995f;
    // a + (b - a) * t is then a itself, unless a holds a -0 that + 0 would turn into +0.
    const auto plain = [](float v) { return std::isfinite(v) && !(v == 0 && std::signbit(v)); };
    const auto bits = [](float v) {
        uint32_t out = 0;
        std::memcpy(&out, &v, sizeof out);
        return out;
    };
    // Compares bits because == takes -0 and +0 as equal, and the shortcut must give exactly what
    // the full formula gives.
    const bool sameBits = bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y) &&
                          bits(a.z) == bits(b.z) && bits(a.w) == bits(b.w);
    if (nearlySame && sameBits && plain(a.x) && plain(a.y) && plain(a.z) && plain(a.w)) {
        isSteady = true;
        steady = a.Normalized();
    }
    if (!nearlySame) {
        theta = std::acos(cosTheta);
        sinTheta = std::sin(theta);
    }
}

Quaternion SlerpArc::At(float t) const {
    // An infinite or NaN t must not take the shortcut: 0 * t is NaN in the blend below, and that
    // result is kept.
    if (isSteady && std::isfinite(t))
        return steady;
    if (nearlySame) {
        return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                          a.w + (b.w - a.w) * t}
            .Normalized();
    }
    // The weights are 1 and 0 at t = 0, and 0 and 1 at t = 1. t is not clamped, so values outside
    // that range continue along the arc.
    const float wa = std::sin((1 - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// The absolute value makes q and -q count as the same rotation, so the result lies between 0 and
// 180; the cap keeps rounding from giving acos a value above 1.
float Quaternion::Angle(Quaternion a, Quaternion b) {
    const float d = std::min(std::abs(Dot(a, b)), 1.0f);
    return 2.0f * std::acos(d) / DEG;
}

bool Plane::Raycast(const Ray& ray, float& distance) const {
    const float denom = Vector3::Dot(ray.direction, normal);
    if (std::abs(denom) < 1e-6f) {
        distance = 0;
        return false;
    }
    // Measured in lengths of ray.direction: from height 10 with direction (0, -2, 0) to the plane
    // y = 0 it is -10 / -2 = 5. It is negative when the plane lies behind the origin, and the
    // result is still true.
    distance = Vector3::Dot(point - ray.origin, normal) / denom;
    return true;
}

}  // namespace engine
