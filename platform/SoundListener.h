#pragma once

// Where the listener stands and how it faces, as the sound layer takes it:
// position, velocity, front direction and top direction, in the sound
// device's left-handed axes.
struct SoundListener {
    float position[3] = {};
    float velocity[3] = {};
    float front[3] = {};
    float top[3] = {};
};
