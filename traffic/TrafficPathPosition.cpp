/*
 * Answers length, point, direction and height for a place that lies either on a whole track path,
 * when index is negative, or on a single segment otherwise; a null pointer gives zeros or false.
 */
#include "traffic/TrafficCar.h"
#include "traffic/TrafficPath.h"

float TrafficPathPosition::length() const {
    if (index < 0) {
        return trackPath != nullptr ? trackPath->totalLength : 0.0f;
    }
    return segment != nullptr ? segment->length : 0.0f;
}

Vector3 TrafficPathPosition::pointAt(float d, float offset) const {
    if (index < 0) {
        return trackPath != nullptr ? trackPath->offsetPointAt(d, offset) : Vector3{};
    }
    if (segment == nullptr) {
        return Vector3{};
    }
    // The same sum as TrafficPath::offsetPointAt, but with no search for a segment: a distance
    // beyond this one's length extrapolates it.
    Vector3 point = traffic_segment_point(*segment, d);
    point.addScaled(traffic_segment_side(*segment, d), offset);
    return point;
}

Vector3 TrafficPathPosition::directionAt(float d) const {
    if (index < 0) {
        return trackPath != nullptr ? trackPath->directionAt(d) : Vector3{};
    }
    return segment != nullptr ? traffic_segment_direction(*segment, d) : Vector3{};
}

bool TrafficPathPosition::heightAt(float x, float z, float* height) const {
    // Both height functions write a lateral distance as well, which is dropped here.
    float lateral = 0.0f;
    if (index < 0) {
        return trackPath != nullptr && trackPath->heightAt(x, z, height, &lateral);
    }
    return segment != nullptr && traffic_segment_height(*segment, x, z, height, &lateral);
}
