#pragma once

#include "host/dsound/DirectSound3D.h"
#include "host/dsound/dsound_types.h"

#include <memory>

class DirectSound8;
struct DsSampleData;
struct DsStreamRing;

// A sound buffer of the DirectSound object. The primary buffer stands for the
// device: its format is the mixing format and it gives the listener. A
// secondary buffer holds sample data in its format and plays it:
// - a sample buffer keeps its data in one OpenAL buffer, which its
//   duplicates share; what is written while it plays is heard from its next
//   play;
// - a streamed buffer (made with DSBCAPS_GETCURRENTPOSITION2) plays its
//   memory as a ring of six segments queued on its source; its play cursor
//   moves a segment at a time as each segment is played, and a segment
//   played is queued again, looping, once an unlocked range has reached its
//   end (if every segment has played first, the ring is played again as it
//   stands). It plays direct (mono data on both channels at full level) and
//   takes no pan.
// 2-D buffers are placed by their pan on the circle in front of the
// listener (full left, centre and full right bind; between them OpenAL's pan
// law holds); stereo data plays direct, without pan. 3-D buffers are mono and
// placed by their DirectSound3DBuffer8. Volume is gain 10^(volume / 2000);
// frequency is the pitch frequency / format rate. Buffers are never lost.
//
// Reference counted; the last release stops the buffer and frees it. Every
// operation takes the DirectSound object's lock.
class DirectSoundBuffer8 {
public:
    DirectSoundBuffer8(const DirectSoundBuffer8&) = delete;
    DirectSoundBuffer8& operator=(const DirectSoundBuffer8&) = delete;

    std::uint32_t addRef();
    std::uint32_t release();

    // DSBSTATUS_PLAYING (with DSBSTATUS_LOOPING) while it plays; 0 once it
    // has stopped or played to its end (a secondary buffer played to its end
    // is back at position 0).
    HRESULT getStatus(std::uint32_t* status);
    // The frequency set, or the format's rate when none is set.
    HRESULT getFrequency(std::uint32_t* frequency);
    HRESULT getVolume(std::int32_t* volume);
    HRESULT getPan(std::int32_t* pan);
    // Byte offsets: the play cursor and the write cursor (the next segment of
    // a streamed buffer; the play cursor otherwise). Either may be null.
    HRESULT getCurrentPosition(std::uint32_t* play, std::uint32_t* write);
    // DSERR_INVALIDPARAM at or past the size; a playing buffer goes on from
    // there (a streamed one from the segment holding it).
    HRESULT setCurrentPosition(std::uint32_t position);
    // The primary buffer: sets the mixing format (PCM, 1 or 2 channels, 8 or
    // 16 bits, rate 100 to 100000 Hz, consistent block and byte rate) from
    // DSSCL_PRIORITY up; DSERR_PRIOLEVELNEEDED below it, DSERR_BADFORMAT for
    // a format refused or one the device cannot mix. DSERR_INVALIDCALL for a
    // secondary buffer.
    HRESULT setFormat(const DsWaveFormat* format);
    HRESULT getFormat(DsWaveFormat* format);
    // DSERR_CONTROLUNAVAIL without the control; DSERR_INVALIDPARAM outside
    // its range (DirectSound's ranges, dsound_types.h).
    HRESULT setVolume(std::int32_t volume);
    HRESULT setPan(std::int32_t pan);
    HRESULT setFrequency(std::uint32_t frequency);
    // The bytes from offset on (DSBLOCK_ENTIREBUFFER: the whole buffer) as one
    // piece, or two when they wrap past the end; DSERR_INVALIDPARAM for an
    // offset at or past the size or more bytes than the size, DSERR_INVALIDCALL
    // for the primary buffer.
    HRESULT lock(std::uint32_t offset, std::uint32_t bytes, void** first, std::uint32_t* firstBytes,
                 void** second, std::uint32_t* secondBytes, std::uint32_t flags);
    // Hands back what lock gave; what was written is taken over.
    HRESULT unlock(void* first, std::uint32_t firstBytes, void* second, std::uint32_t secondBytes);
    // Plays from the current position, with DSBPLAY_LOOPING round and round.
    // The primary buffer always mixes: DS_OK. DSERR_ALLOCATED when no source
    // can be had.
    HRESULT play(std::uint32_t reserved, std::uint32_t priority, std::uint32_t flags);
    HRESULT stop();
    // Buffers are never lost: DS_OK.
    HRESULT restore();
    // The buffer's 3-D settings (a new reference); DSERR_NOINTERFACE without
    // DSBCAPS_CTRL3D.
    HRESULT get3DBuffer(DirectSound3DBuffer8** buffer3d);
    // The listener (a new reference of the object); DSERR_NOINTERFACE for a
    // secondary buffer.
    HRESULT getListener(DirectSound3DListener8** listener);

    // Inside the stand-in, with the object's lock held: a buffer that has
    // played to its end gives its source back; the listener's rolloff and
    // the committed 3-D settings reach the source.
    void reapEnded();
    void applyRolloff(float rolloff) const;
    void commitPlacement();

private:
    friend class DirectSound8;
    friend class DirectSound3DBuffer8;

    // The 3-D settings of a buffer in DirectSound's axes.
    struct Placement {
        float position[3] = {0.0f, 0.0f, 0.0f};
        float velocity[3] = {0.0f, 0.0f, 0.0f};
        float minDistance = DS3D_DEFAULTMINDISTANCE;
        float maxDistance = DS3D_DEFAULTMAXDISTANCE;
    };

    DirectSoundBuffer8(DirectSound8* object, std::uint32_t flags, std::uint32_t bytes,
                       const DsWaveFormat& format);
    ~DirectSoundBuffer8();

    bool primary() const { return (flags & DSBCAPS_PRIMARYBUFFER) != 0; }
    bool streamed() const { return ring != nullptr; }
    bool is3d() const { return (flags & DSBCAPS_CTRL3D) != 0; }

    // With the object's lock held:
    HRESULT startSource();
    void releaseSource();
    void applyGain() const;
    void applyPitch() const;
    void applyPlacement() const;
    // Notes what a streamed buffer's source has played and queues again what
    // was written; reports whether it still plays.
    bool advanceRing();
    // Applies a 3-D setting now or keeps it for the commit.
    using PlacementChange = void (*)(Placement& placement, const float values[3]);
    void place(PlacementChange change, const float values[3], std::uint32_t apply);

    DirectSound8* object;
    std::uint32_t refs = 1;
    std::uint32_t flags;
    std::uint32_t size;
    DsWaveFormat format;
    std::shared_ptr<DsSampleData> sample; // sample buffers and their duplicates
    DsStreamRing* ring = nullptr;         // streamed buffers
    std::int32_t volume = 0;
    std::int32_t pan = 0;
    std::uint32_t frequency = 0;
    std::uint32_t position = 0;
    bool playing = false;
    bool looping = false;
    unsigned source = 0; // the bound OpenAL source, 0 while it does not play
    Placement placed;    // applied
    Placement pending;   // waiting for the commit
    bool hasPending = false;
    DirectSound3DBuffer8 buffer3d{this};
};
