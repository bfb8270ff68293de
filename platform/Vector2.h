#pragma once

// The plane functions of the math types: points and directions given as two
// floats each.
struct Vector2 {
    // x1 x2 + y1 y2
    static float dot(float x1, float y1, float x2, float y2);
    // x1 y2 - y1 x2: positive when (x2, y2) lies counter-clockwise of (x1, y1).
    static float cross(float x1, float y1, float x2, float y2);
};
