#pragma once

// Where the listener stands and how it faces, as the sound layer takes it:
// position, velocity, front direction and top direction.
struct SoundListener {
    float position[3] = {};
    float velocity[3] = {};
    float front[3] = {};
    float top[3] = {};
};

// The arbiter above the sound voices: game code asks each frame for the
// sounds it wants to hear, and once a frame the manager decides which of them
// play. Without a sound device (sys_sound_init answered -1) it only keeps the
// listener record; its update has nothing to play. One static instance
// (sys_voice_manager); game thread only.
class SoundVoiceManager {
public:
    // Stores the listener record: position, velocity, front, top (12 floats).
    void setListener(const float values[12]);
    // The once-per-frame arbitration; nothing to do without a device.
    void update();

    const SoundListener& listener() const { return listenerRecord; }

private:
    SoundListener listenerRecord;
};

extern SoundVoiceManager sys_voice_manager;
