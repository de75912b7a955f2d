#include "engine/core/Math.h"

namespace engine {

Quat Quat::axisAngle(Vec3 axis, float degrees) {
    Vec3 a = axis.normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::euler(Vec3 d) {
    // Rotation about z, then x, then y: q = qy * qx * qz.
    Quat qx = axisAngle({1, 0, 0}, d.x);
    Quat qy = axisAngle({0, 1, 0}, d.y);
    Quat qz = axisAngle({0, 0, 1}, d.z);
    return qy * qx * qz;
}

static float wrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 360.0f - 1e-4f) a = 0;
    return a;
}

Vec3 Quat::eulerAngles() const {
    // Inverse of euler(): R = Ry * Rx * Rz. Matrix element m12 (row 1, col 2) = -sin(x).
    Quat q = normalized();
    float r12 = 2 * (q.y * q.z - q.w * q.x);
    float sx = -r12;
    Vec3 out;
    if (std::fabs(sx) > 0.99999f) {
        // Gimbal lock: put the whole remaining rotation into y.
        out.x = sx > 0 ? 90.0f : -90.0f;
        float r01 = 2 * (q.x * q.y - q.w * q.z);
        float r00 = 1 - 2 * (q.y * q.y + q.z * q.z);
        out.y = (sx > 0 ? std::atan2(r01, r00) : std::atan2(-r01, r00)) * kRad2Deg;
        out.z = 0;
    } else {
        out.x = std::asin(sx) * kRad2Deg;
        float r02 = 2 * (q.x * q.z + q.w * q.y);
        float r22 = 1 - 2 * (q.x * q.x + q.y * q.y);
        float r10 = 2 * (q.x * q.y + q.w * q.z);
        float r11 = 1 - 2 * (q.x * q.x + q.z * q.z);
        out.y = std::atan2(r02, r22) * kRad2Deg;
        out.z = std::atan2(r10, r11) * kRad2Deg;
    }
    return {wrapDegrees(out.x), wrapDegrees(out.y), wrapDegrees(out.z)};
}

Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = Vec3::cross(u, v) * 2.0f;
    return v + t * w + Vec3::cross(u, t);
}

Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-9f) return {};
    return {x / l, y / l, z / l, w / l};
}

Mat4 Mat4::trs(Vec3 t, const Quat& r, Vec3 s) {
    Mat4 out;
    Vec3 cx = r * Vec3{1, 0, 0} * s.x;
    Vec3 cy = r * Vec3{0, 1, 0} * s.y;
    Vec3 cz = r * Vec3{0, 0, 1} * s.z;
    out.m = {cx.x, cx.y, cx.z, 0, cy.x, cy.y, cy.z, 0, cz.x, cz.y, cz.z, 0, t.x, t.y, t.z, 1};
    return out;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vec3 Mat4::transformVector(Vec3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Mat4 Mat4::inverse() const {
    // Affine inverse: invert the 3x3 part, then the translation.
    float a = at(0, 0), b = at(0, 1), c = at(0, 2);
    float d = at(1, 0), e = at(1, 1), f = at(1, 2);
    float g = at(2, 0), h = at(2, 1), i = at(2, 2);
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    Mat4 r;
    if (std::fabs(det) < 1e-12f) {
        // A degenerate scale: keep only the translation inverse so callers get finite values.
        r.at(0, 3) = -at(0, 3);
        r.at(1, 3) = -at(1, 3);
        r.at(2, 3) = -at(2, 3);
        return r;
    }
    float inv = 1.0f / det;
    r.at(0, 0) = A * inv;
    r.at(0, 1) = -(b * i - c * h) * inv;
    r.at(0, 2) = (b * f - c * e) * inv;
    r.at(1, 0) = B * inv;
    r.at(1, 1) = (a * i - c * g) * inv;
    r.at(1, 2) = -(a * f - c * d) * inv;
    r.at(2, 0) = C * inv;
    r.at(2, 1) = -(a * h - b * g) * inv;
    r.at(2, 2) = (a * e - b * d) * inv;
    Vec3 t{at(0, 3), at(1, 3), at(2, 3)};
    for (int row = 0; row < 3; ++row)
        r.at(row, 3) = -(r.at(row, 0) * t.x + r.at(row, 1) * t.y + r.at(row, 2) * t.z);
    return r;
}

}  // namespace engine
