#pragma once

#include <cmath>

namespace engine {

struct Vector2 {
    float x = 0, y = 0;
    friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vector2 a, Vector2 b) = default;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    static Vector3 zero() { return {0, 0, 0}; }
    static Vector3 one() { return {1, 1, 1}; }
    static Vector3 up() { return {0, 1, 0}; }
    friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
    friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vector3 operator*(float s, Vector3 a) { return a * s; }
    friend bool operator==(Vector3 a, Vector3 b) = default;
    // Component-wise product and quotient, as scales combine.
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // A zero divisor component yields 0 in that component instead of infinity or NaN.
    static Vector3 Divide(Vector3 a, Vector3 b) {
        return {b.x != 0 ? a.x / b.x : 0, b.y != 0 ? a.y / b.y : 0, b.z != 0 ? a.z / b.z : 0};
    }
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // A zero-length vector stays zero, so callers need no check before normalizing.
    Vector3 Normalized() const {
        const float l = Length();
        return l > 0 ? Vector3{x / l, y / l, z / l} : Vector3{};
    }
};

// The vector part comes first and the scalar w last; the default value is the identity rotation.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    static Quaternion identity() { return {0, 0, 0, 1}; }
    // Rotation by Euler angles in degrees, applied Z, then X, then Y.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    // The axis need not be unit length, as it is normalized first. 90 degrees about Y gives (0,
    // 0.7071, 0, 0.7071).
    static Quaternion AngleAxis(float deg, Vector3 axis);
    Vector3 EulerAngles() const;
    // The conjugate, which equals the inverse only for a unit quaternion.
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    // Order matters: a * b applies b first and then a.
    friend Quaternion operator*(Quaternion a, Quaternion b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    // Rotates v with two cross products instead of a matrix. For 90 degrees about Y and v = (0, 0,
    // 1), t is (1.414, 0, 0), v + t * w is (1, 0, 1), and the last cross product adds (0, 0, -1),
    // giving (1, 0, 0).
    friend Vector3 operator*(Quaternion q, Vector3 v) {
        const Vector3 u{q.x, q.y, q.z};
        const Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * q.w + Vector3::Cross(u, t);
    }
    // For unit quaternions this is the cosine of half the angle between them; a negative sign
    // means they lie on opposite halves of the double cover.
    static float Dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Spherical interpolation along the shorter arc.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static float Angle(Quaternion a, Quaternion b);
    Quaternion Normalized() const;
};

// One Slerp's arc worked out once, for stepping along it many times: At(t) equals
// Quaternion::Slerp(from, to, t).
class SlerpArc {
  public:
    SlerpArc() = default;
    SlerpArc(Quaternion from, Quaternion to);
    Quaternion At(float t) const;

  private:
    Quaternion a, b;
    bool nearlySame = true;
    // From a rotation to itself: every finite t gives `steady` (the common case of a
    // rotation tween that has nothing left to turn).
    bool isSteady = false;
    Quaternion steady;
    float theta = 0, sinTheta = 0;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color a, Color b) = default;
    static Color Lerp(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                a.a + (b.a - a.a) * t};
    }
};

struct Ray {
    Vector3 origin;
    // Not normalized here; Plane::Raycast measures distance in multiples of its length.
    Vector3 direction;
};

// A plane through `point` with the given normal.
struct Plane {
    Vector3 normal{0, 1, 0};
    Vector3 point{0, 0, 0};
    // Distance along the ray to the plane; false when parallel.
    bool Raycast(const Ray& ray, float& distance) const;
};

}  // namespace engine
