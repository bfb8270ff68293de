#pragma once

#include <cstdint>

// A player's logical control axes: 64 numbered values between -1 and 1 fed by
// up to 128 bindings from device controls (read through the input device set,
// platform/sys_input.h), each axis smoothed with its own dead zone and rates.
// The map lives inside its owner and is reset only by reset or by being made
// anew; bindings stay until unmapped, whether or not their device exists (a
// missing device reads 0). Game thread only.
class AxisMap {
public:
    static constexpr int kAxes = 64;
    static constexpr int kBindings = 128;

    struct Axis {
        float value;
        std::uint32_t frame; // the input frame value belongs to
        float deadZone;
        float centreRate;
        float reverseRate;
        float followRate;
    };

    // A binding's axis is 1..63; 0 marks a free binding.
    struct Binding {
        int axis;
        int device;
        int control;
        float inputMin;
        float inputMax;
        float outputMin;
        float outputMax;
    };

    // Every axis 0 at frame 0, dead zone 0.1, every rate 1.0; every binding free.
    AxisMap();
    // The same on an existing map.
    void reset();

    // Stores the binding in the first free slot. Result: its number 1..128; 0
    // when all are in use; -1, storing nothing, for a negative device or control.
    int mapAxis(int axis, int device, int control, float inputMin, float inputMax, float outputMin,
                float outputMax);
    // Frees the first binding of exactly this axis, device and control.
    void unmapAxis(int axis, int device, int control);
    // Sets the smoothing of one axis; an axis outside 0..63 is ignored.
    void setAxisSmooth(int axis, float deadZone, float centreRate, float reverseRate,
                       float followRate);
    // The axis's value for the current input frame, computed at most once per
    // frame however often it is asked; 0 for an axis outside 0..63.
    //
    // The target is the sum, clamped to [-1, 1], of every binding of the axis
    // whose control lies within its input range (both bounds included, in
    // either order), mapped linearly onto its output range; a binding whose
    // two input bounds are equal gives its output maximum when the control
    // equals them. The value then moves toward the target by a fraction of the
    // gap per frame: the centre rate while the target is inside the dead zone,
    // the follow rate when target and value do not have opposite signs, else
    // the reverse rate, stopping at exactly 0 when that crosses zero.
    float getAxis(int axis);

    Axis axes[kAxes];
    Binding bindings[kBindings];
};
