#pragma once

#include "host/dsound/dsound_types.h"

class DirectSound8;
class DirectSoundBuffer8;

// The 3-D settings of a buffer: position and velocity in DirectSound's
// left-handed axes (x right, y up, z forward), the distance up to which it
// plays at full volume and the distance beyond which it grows no quieter.
// Settings given DS3D_DEFERRED wait for the listener's commit; DS3D_IMMEDIATE
// ones apply at once. A part of its buffer: its references are the buffer's.
class DirectSound3DBuffer8 {
public:
    DirectSound3DBuffer8(const DirectSound3DBuffer8&) = delete;
    DirectSound3DBuffer8& operator=(const DirectSound3DBuffer8&) = delete;

    std::uint32_t addRef();
    std::uint32_t release();

    HRESULT setPosition(float x, float y, float z, std::uint32_t apply);
    HRESULT setVelocity(float x, float y, float z, std::uint32_t apply);
    // DSERR_INVALIDPARAM for a distance that is not above 0.
    HRESULT setMinDistance(float distance, std::uint32_t apply);
    HRESULT setMaxDistance(float distance, std::uint32_t apply);
    // The committed position.
    HRESULT getPosition(float* x, float* y, float* z);

private:
    friend class DirectSoundBuffer8;
    explicit DirectSound3DBuffer8(DirectSoundBuffer8* owner) : buffer(owner) {}
    DirectSoundBuffer8* buffer;
};

// The listener of the primary buffer: position, velocity, orientation (front
// and top directions, left-handed axes as above) and the rolloff factor that
// every 3-D buffer's distance attenuation takes (gain = min distance / (min
// distance + rolloff x (distance - min distance)) between the two distances).
// Deferred settings, its own and the 3-D buffers', apply at
// commitDeferredSettings, which any thread may call. A part of the
// DirectSound object: its references are the object's.
class DirectSound3DListener8 {
public:
    DirectSound3DListener8(const DirectSound3DListener8&) = delete;
    DirectSound3DListener8& operator=(const DirectSound3DListener8&) = delete;

    std::uint32_t addRef();
    std::uint32_t release();

    HRESULT setPosition(float x, float y, float z, std::uint32_t apply);
    HRESULT setVelocity(float x, float y, float z, std::uint32_t apply);
    HRESULT setOrientation(float frontX, float frontY, float frontZ, float topX, float topY,
                           float topZ, std::uint32_t apply);
    // DSERR_INVALIDPARAM outside 0 to 10.
    HRESULT setRolloffFactor(float rolloff, std::uint32_t apply);
    HRESULT commitDeferredSettings();

private:
    friend class DirectSound8;
    explicit DirectSound3DListener8(DirectSound8* owner) : object(owner) {}
    DirectSound8* object;
};
