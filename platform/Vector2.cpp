/*
 * Computes the dot and cross products of two plane vectors.
 */
#include "platform/Vector2.h"

float Vector2::dot(float x1, float y1, float x2, float y2) {
    return x1 * x2 + y1 * y2;
}

float Vector2::cross(float x1, float y1, float x2, float y2) {
    return x1 * y2 - y1 * x2;
}
