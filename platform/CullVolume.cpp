/*
 * Sets a cull volume to a sphere or to copied planes; fields of the other mode keep their old
 * contents.
 */
#include "platform/CullVolume.h"

void CullVolume::setSphere(const Vector3& center, float radius) {
    mode = CULL_SPHERE;
    sphereCenter = center;
    sphereRadius = radius;
}

void CullVolume::setPlanes(int count, const float (*source)[4]) {
    mode = CULL_PLANES;
    if (count > kMaxPlanes) {
        count = kMaxPlanes;
    }
    // With count 0 the loop never reads a null source.
    if (count < 0 || source == nullptr) {
        count = 0;
    }
    planeCount = count;
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < 4; ++j) {
            planes[i][j] = source[i][j];
        }
    }
}
