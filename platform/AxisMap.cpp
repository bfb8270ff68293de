/*
 * Turns raw device readings into smoothed axis values when they are asked for. Bindings sit in one
 * flat table; getAxis sums the shares of those naming its axis, clamps the sum and moves the
 * stored value toward it. The frame stamp makes later calls in the same frame return the stored
 * value, so smoothing advances once per frame at most.
 */
#include "platform/AxisMap.h"

#include "platform/sys_input.h"

#include <algorithm>
#include <cmath>

namespace {

// The share of one binding in its axis's target, or 0 when the control is
// outside the binding's input range.
float binding_share(const AxisMap::Binding& binding, float reading) {
    float low = std::min(binding.inputMin, binding.inputMax);
    float high = std::max(binding.inputMin, binding.inputMax);
    // Written as a negation so that a reading that is not a number also gives 0.
    if (!(reading >= low && reading <= high)) {
        return 0.0f;
    }
    float span = binding.inputMax - binding.inputMin;
    if (span == 0.0f) {
        return binding.outputMax;
    }
    // With input 0 to 1 and output -1 to 1, a reading of 0.25 gives -0.5; with the input bounds
    // swapped the span is -1 and it gives 0.5.
    float share = binding.outputMin +
                  (binding.outputMax - binding.outputMin) * (reading - binding.inputMin) / span;
    // Ranges that run to infinity give no number.
    return std::isnan(share) ? 0.0f : share;
}

} // namespace

AxisMap::AxisMap() {
    reset();
}

void AxisMap::reset() {
    for (Axis& axis : axes) {
        axis = Axis{0.0f, 0, 0.1f, 1.0f, 1.0f, 1.0f};
    }
    for (Binding& binding : bindings) {
        binding = Binding{};
    }
}

int AxisMap::mapAxis(int axis, int device, int control, float inputMin, float inputMax,
                     float outputMin, float outputMax) {
    if (device < 0 || control < 0) {
        return -1;
    }
    for (int i = 0; i < kBindings; ++i) {
        if (bindings[i].axis == 0) {
            bindings[i] = Binding{axis, device, control, inputMin, inputMax, outputMin, outputMax};
            return i + 1;
        }
    }
    return 0;
}

void AxisMap::unmapAxis(int axis, int device, int control) {
    for (Binding& binding : bindings) {
        if (binding.axis == axis && binding.device == device && binding.control == control) {
            binding = Binding{};
            return;
        }
    }
}

void AxisMap::setAxisSmooth(int axis, float deadZone, float centreRate, float reverseRate,
                            float followRate) {
    if (axis < 0 || axis >= kAxes) {
        return;
    }
    axes[axis].deadZone = deadZone;
    axes[axis].centreRate = centreRate;
    axes[axis].reverseRate = reverseRate;
    axes[axis].followRate = followRate;
}

float AxisMap::getAxis(int axis) {
    if (axis < 0 || axis >= kAxes) {
        return 0.0f;
    }
    Axis& state = axes[axis];
    if (state.frame == sys_input_frame) {
        return state.value;
    }
    float target = 0.0f;
    for (const Binding& binding : bindings) {
        if (binding.axis != 0 && binding.axis == axis) {
            float reading = sys_input_devices.getAxis(binding.device, binding.control);
            target += binding_share(binding, reading);
        }
    }
    target = std::clamp(target, -1.0f, 1.0f);
    float& value = state.value;
    // The dead zone only selects the rate; the value still heads for the target itself, not for 0.
    if (-state.deadZone < target && target < state.deadZone) {
        value += (target - value) * state.centreRate;
    } else if (target * value >= 0.0f) {
        value += (target - value) * state.followRate;
    } else {
        // From 0.8 toward -0.5, a rate of 0.5 gives 0.15, while a rate of 1 reaches -0.5 and is
        // set to 0. The next frame then uses the follow rate, as the product is 0.
        value += (target - value) * state.reverseRate;
        if (target * value > 0.0f) {
            value = 0.0f; // crossed to the target's side: stop at the centre first
        }
    }
    state.frame = sys_input_frame;
    return value;
}
