#pragma once

#include "host/dshow/FilmDecoder.h"
#include "host/dshow/dshow_types.h"
#include "host/win32/win32_window.h"

#include <chrono>
#include <string>

// The filter graph of our DirectShow stand-in: it renders one film file into
// the game window, with the operations of the graph builder, the media
// control, the media event and the video window in one object.
//
// The pictures are shown by the device of the owner window
// (Direct3DDevice8::showFilmFrame), which draws on the game thread only; so
// the graph has no threads of its own and does its work inside
// waitForCompletion: each picture is shown when its time on the steady clock
// has come, counted from run, and the end of the stream after the last
// picture's time is the completion. Game thread only.
//
// Reference counted: create gives one reference; the last release stops the
// graph and frees it.
class FilterGraph {
public:
    // Makes an empty graph (in place of creating the filter graph object
    // in-process). DSHOW_E_POINTER for a null pointer.
    static HRESULT create(FilterGraph** graph);

    std::uint32_t addRef();
    // Result: the references left; the graph is gone at 0.
    std::uint32_t release();

    // Builds the graph for the file at path (a file system path): its first
    // video stream and a decoder for it; sound streams are not played. The
    // results of FilmDecoder::open, or DSHOW_E_UNEXPECTED while running.
    HRESULT renderFile(const char* path);

    // The video window: the window the pictures are shown in, its style, and
    // the rectangle, whose size is the size pictures are converted to (they
    // are shown over the whole of the device's back buffer). Sizes below 1
    // keep the film's own size. Visibility 0 shows nothing from then on.
    HRESULT putOwner(Win32Window owner);
    HRESULT putWindowStyle(std::uint32_t style);
    HRESULT setWindowPosition(int left, int top, int width, int height);
    HRESULT putVisible(int visible);

    // Starts playback at the film's start: its clock starts now.
    // DSHOW_E_UNEXPECTED when no file was rendered.
    HRESULT run();
    // Ends playback; a later run starts the film again.
    HRESULT stop();

    // Plays for at most timeoutMs milliseconds (below 0: until an event):
    // shows each picture that falls due and waits for the next. A wait that
    // finds the film behind shows the pictures due until its time is up (the
    // first of them at least) and leaves the rest to the next waits. Results:
    // DSHOW_S_OK with *eventCode DSHOW_EC_COMPLETE once the last picture's
    // time has passed at the end of the stream, or DSHOW_EC_USERABORT when the
    // owner window is gone; DSHOW_E_ABORT when the time ran out first;
    // DSHOW_E_UNEXPECTED when not running; DSHOW_E_POINTER for a null
    // eventCode.
    HRESULT waitForCompletion(int timeoutMs, int* eventCode);

    // The pictures shown since run, and the style put last (for tests).
    int picturesShown() const { return shown_; }
    std::uint32_t windowStyle() const { return style_; }

private:
    using Clock = std::chrono::steady_clock;

    FilterGraph() = default;
    ~FilterGraph() = default;

    // Takes the next picture into pending_; false at the end of the stream.
    bool advance();
    void show();
    Clock::time_point due(double seconds) const;

    std::uint32_t references_ = 1;
    FilmDecoder decoder_;
    std::string path_;
    bool rendered_ = false;
    bool running_ = false;
    bool played_ = false; // the decoder is past the film's start
    Win32Window owner_ = 0;
    std::uint32_t style_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool visible_ = true;

    Clock::time_point start_;
    FilmPicture pending_;
    bool hasPending_ = false;
    bool ended_ = false;
    double endTime_ = 0.0; // the end of the last picture taken
    int shown_ = 0;
};
