#pragma once

// Cores without a swept radius (boxes, hulls, static triangles) have no
// margin around them: a box resting under a load, or landing in a stack,
// ends a step a centimetre or two inside the floor or the box below it, and
// an impact resolved in the last pass of a step is not checked against the
// other contacts of the bodies it moves. Such a pair still gets a contact,
// with a negative gap that the solver pushes out within a step, while its
// cores overlap by at most this much; only a deeper overlap marks it deep,
// the case the deep rule is made for: a body that has already passed far
// into another, where pushing it back would launch it (the push-out speed
// grows with the depth). 0.1 m is five times the contact tolerance, the
// step's travel at 5 m/s, and a tenth of a metre-sized box.
constexpr float PHYS_CORE_OVERLAP_ALLOWANCE = 0.1f;

// How far below zero the surface gap of a pair may go before the pair is
// deep: the sum of the swept radii (the cores overlap), or the allowance
// above for a pair whose cores have none.
inline float phys_deep_depth(float sweptRadii) {
    return sweptRadii > 0.0f ? sweptRadii : PHYS_CORE_OVERLAP_ALLOWANCE;
}
