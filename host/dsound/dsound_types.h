#pragma once

#include <cstdint>

// The values and records of our DirectSound stand-in. Every constant carries
// the numeric value DirectSound's callers expect; the records hold the fields
// the sound layer reads and writes, with names of our own.

using HRESULT = std::int32_t;

// The window handle of the window layer (host/win32); 0 is no window.
using DsWindow = std::uint32_t;

// Results. Failures are negative, as the callers test them.
constexpr HRESULT ds_failure_code(std::uint32_t code) {
    return static_cast<HRESULT>(0x88780000u | code);
}
constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_ALLOCATED = ds_failure_code(10);
constexpr HRESULT DSERR_CONTROLUNAVAIL = ds_failure_code(30);
constexpr HRESULT DSERR_INVALIDCALL = ds_failure_code(50);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = ds_failure_code(70);
constexpr HRESULT DSERR_BADFORMAT = ds_failure_code(100);
constexpr HRESULT DSERR_NODRIVER = ds_failure_code(120);
constexpr HRESULT DSERR_BUFFERLOST = ds_failure_code(150);
constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DSERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DSERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DSERR_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

constexpr bool ds_failed(HRESULT result) {
    return result < 0;
}

// Cooperative levels.
constexpr std::uint32_t DSSCL_NORMAL = 1;
constexpr std::uint32_t DSSCL_PRIORITY = 2;
constexpr std::uint32_t DSSCL_EXCLUSIVE = 3;
constexpr std::uint32_t DSSCL_WRITEPRIMARY = 4;

// Buffer description flags.
constexpr std::uint32_t DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr std::uint32_t DSBCAPS_STATIC = 0x2;
constexpr std::uint32_t DSBCAPS_LOCHARDWARE = 0x4;
constexpr std::uint32_t DSBCAPS_LOCSOFTWARE = 0x8;
constexpr std::uint32_t DSBCAPS_CTRL3D = 0x10;
constexpr std::uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr std::uint32_t DSBCAPS_CTRLPAN = 0x40;
constexpr std::uint32_t DSBCAPS_CTRLVOLUME = 0x80;
constexpr std::uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x10000;
constexpr std::uint32_t DSBCAPS_MUTE3DATMAXDISTANCE = 0x20000;

// Play flags, status bits and lock flags.
constexpr std::uint32_t DSBPLAY_LOOPING = 0x1;
constexpr std::uint32_t DSBSTATUS_PLAYING = 0x1;
constexpr std::uint32_t DSBSTATUS_BUFFERLOST = 0x2;
constexpr std::uint32_t DSBSTATUS_LOOPING = 0x4;
constexpr std::uint32_t DSBLOCK_ENTIREBUFFER = 0x2;

// Ranges of the buffer controls: volume and pan in hundredths of a decibel
// (pan: the attenuation of the other side, negative towards the left),
// frequency in Hz (0 restores the format's rate), sizes in bytes.
constexpr std::int32_t DSBVOLUME_MIN = -10000;
constexpr std::int32_t DSBVOLUME_MAX = 0;
constexpr std::int32_t DSBPAN_LEFT = -10000;
constexpr std::int32_t DSBPAN_RIGHT = 10000;
constexpr std::uint32_t DSBFREQUENCY_ORIGINAL = 0;
constexpr std::uint32_t DSBFREQUENCY_MIN = 100;
constexpr std::uint32_t DSBFREQUENCY_MAX = 100000;
constexpr std::uint32_t DSBSIZE_MIN = 4;
constexpr std::uint32_t DSBSIZE_MAX = 0x0FFFFFFF;

// When 3-D settings take effect.
constexpr std::uint32_t DS3D_IMMEDIATE = 0;
constexpr std::uint32_t DS3D_DEFERRED = 1;

constexpr float DS3D_DEFAULTMINDISTANCE = 1.0f;
constexpr float DS3D_DEFAULTMAXDISTANCE = 1000000000.0f;
constexpr float DS3D_DEFAULTROLLOFFFACTOR = 1.0f;

constexpr std::uint16_t DS_WAVE_FORMAT_PCM = 1;

// A wave format record (PCM: tag 1).
struct DsWaveFormat {
    std::uint16_t formatTag;
    std::uint16_t channels;
    std::uint32_t samplesPerSec;
    std::uint32_t avgBytesPerSec;
    std::uint16_t blockAlign;
    std::uint16_t bitsPerSample;
    std::uint16_t extraSize;
};

// What a buffer is made as: flags, size (0 for the primary buffer) and the
// format (null for the primary buffer).
struct DsBufferDesc {
    std::uint32_t flags;
    std::uint32_t bufferBytes;
    const DsWaveFormat* format;
};

// The capabilities the sound layer reads: the secondary rates and the 3-D
// voices (sources) that are free for samples.
struct DsCaps {
    std::uint32_t flags;
    std::uint32_t minSecondarySampleRate;
    std::uint32_t maxSecondarySampleRate;
    std::uint32_t maxHw3DAllBuffers;
    std::uint32_t maxHw3DStaticBuffers;
    std::uint32_t freeHw3DAllBuffers;
    std::uint32_t freeHw3DStaticBuffers;
};
