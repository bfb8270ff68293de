#pragma once

#include <cstdint>

// The values of our DirectShow stand-in. Every constant carries the numeric
// value the film player's callers expect of DirectShow.

using HRESULT = std::int32_t;

constexpr HRESULT DSHOW_S_OK = 0;
constexpr HRESULT DSHOW_E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT DSHOW_E_ABORT = static_cast<HRESULT>(0x80004004u); // a wait timed out
constexpr HRESULT DSHOW_E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DSHOW_E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);    // not in that state
constexpr HRESULT DSHOW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216u);     // no such file
constexpr HRESULT DSHOW_E_CANNOT_RENDER = static_cast<HRESULT>(0x80040218u); // nothing to show
constexpr HRESULT DSHOW_E_UNKNOWN_FILE_TYPE = static_cast<HRESULT>(0x80040240u);

constexpr bool dshow_failed(HRESULT result) {
    return result < 0;
}

// Event codes of a finished wait.
enum DshowEventCode : int {
    DSHOW_EC_COMPLETE = 1,  // the stream has played to its end
    DSHOW_EC_USERABORT = 2, // the owner window is gone
};

// Styles of the video window.
enum DshowWindowStyle : std::uint32_t {
    DSHOW_WS_CLIPSIBLINGS = 0x04000000,
    DSHOW_WS_CHILD = 0x40000000,
};
