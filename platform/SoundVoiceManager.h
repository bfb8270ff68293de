#pragma once

#include "platform/SoundListener.h"
#include "platform/VoiceParams.h"

#include <cstdint>

// A request for a sound, as the voice manager keeps it from frame to frame.
struct SoundRequest {
    // 0 free, 1 start wanted, 2 playing (not renewed since the last update),
    // 3 renewed this frame.
    int state = 0;
    int slot = 0;
    std::uint32_t key = 0;       // 0 for a one-shot; else unique per owner
    const void* owner = nullptr; // compared by identity
    int voice = 0;               // the handle playing it (left over once freed)
    float distance = 40000.0f;   // squared distance from the listener at the last request
    VoiceParams params;
};

// The arbiter above the sound voices: game code asks each frame for the
// sounds it wants to hear (request), and once a frame (update) the manager
// keeps the nearest requests that fit the voice budget and each sample's
// voices, starts, updates and stops voices, and has the frame's 3-D settings
// committed by a SoundCommitJob on the job worker. Requests live from one
// frame to the next only while their owners renew them, or while their flags
// carry SYS_VOICE_PERSIST.
//
// One static instance, sys_voice_manager, constant-initialised: the library
// start-up runs init before any static constructor, and a constructor would
// undo it. Game thread only.
class SoundVoiceManager {
public:
    static constexpr int REQUESTS = 128;
    // Requests farther than this (squared: 100 units) are refused.
    static constexpr float FARTHEST = 10000.0f;
    static constexpr float FREE_DISTANCE = 40000.0f;

    // Takes the listener id; frees all requests and sets the order to 0..127.
    void init();
    // Asks to play, or keep playing, sample slot this frame. Result 0; -1
    // when params.position is farther than 100 units from the listener (or
    // not a number), or no request record is free.
    int request(int slot, std::uint32_t key, const void* owner, const VoiceParams& params);
    // Stops (when playing) and frees the first request of owner and key.
    // Result 0, or -1 when there is none.
    int cancel(std::uint32_t key, const void* owner);
    // Stores the listener record (position, velocity, front, top: 12 floats)
    // and passes it to the device.
    void setListener(const float values[12]);
    // The once-per-frame arbitration.
    void update();

    const SoundListener& listener() const { return listenerRecord; }
    const SoundRequest& record(int index) const { return requests[index]; }
    int listenerId() const { return listenerIndex; }

private:
    void freeRecord(SoundRequest& record);

    SoundRequest requests[REQUESTS];
    int order[REQUESTS] = {};
    SoundListener listenerRecord;
    int listenerIndex = -1;
};

extern constinit SoundVoiceManager sys_voice_manager;
