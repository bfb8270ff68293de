#include "platform/Ypr.h"

#include "platform/Matrix3.h"
#include "platform/Vector3.h"

#include <cmath>

namespace {
constexpr float kHalfPi = static_cast<float>(M_PI / 2.0);
}

void Ypr::set(float y, float p, float r) {
    yaw = y;
    pitch = p;
    roll = r;
}

void Ypr::setFromMatrix(const Matrix3& mat) {
    const float(*m)[4] = mat.m;
    if (m[2][2] != 0.0f || m[0][2] != 0.0f) {
        yaw = std::atan2(m[0][2], m[2][2]);
        roll = std::atan2(m[1][0], m[1][1]);
        float cr = std::cos(roll);
        float k = cr * m[1][2];
        // m11 = cos(pitch) cos(roll): divide out the sign of cos(roll).
        pitch = cr > 0.0f ? std::atan2(-k, m[1][1]) : std::atan2(k, -m[1][1]);
        return;
    }
    // Pitch of plus or minus 90 degrees: yaw and roll turn about the same axis,
    // so roll is taken as 0 and yaw carries the whole turn.
    roll = 0.0f;
    float s = m[1][2] < 0.0f ? 1.0f : -1.0f;
    pitch = s * kHalfPi;
    yaw = std::atan2(s * m[0][1], m[0][0]);
}

void Ypr::setFromDirection(const Vector3& d) {
    roll = 0.0f;
    if (d.x != 0.0f || d.z != 0.0f) {
        yaw = std::atan2(-d.x, -d.z);
        pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
        return;
    }
    yaw = 0.0f;
    pitch = d.y > 0.0f ? kHalfPi : -kHalfPi;
}
