#pragma once

struct BodyState;

// A state between two others, for time-of-impact searches: out.position =
// t a + (1 - t) b, out.orientation the spherical interpolation from b to a at
// t (not renormalised), out.rotation its matrix, out.time = (1 - t) b + t a.
// The other fields of out are left as they were.
void phys_interpolate_state(const BodyState& a, const BodyState& b, BodyState& out, float t);
