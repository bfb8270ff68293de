/*
 * Plays a film against the steady passing of its clock, with no thread of its own: pictures are
 * decoded and shown only inside waitForCompletion(). renderFile() opens the film, run() sets the
 * start time, and the wait then shows each picture once it is due. One decoded picture, pending_,
 * is held ahead between calls, so a caller can wait in short slices without losing any.
 */
#include "host/dshow/FilterGraph.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/d3d8_device_list.h"

#include <thread>

HRESULT FilterGraph::create(FilterGraph** graph) {
    if (graph == nullptr) {
        return DSHOW_E_POINTER;
    }
    *graph = new FilterGraph();
    return *graph != nullptr ? DSHOW_S_OK : DSHOW_E_FAIL;
}

std::uint32_t FilterGraph::addRef() {
    return ++references_;
}

std::uint32_t FilterGraph::release() {
    // The count is copied first because the object, and references_ with it, is gone after the
    // delete.
    std::uint32_t left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT FilterGraph::renderFile(const char* path) {
    if (running_) {
        return DSHOW_E_UNEXPECTED;
    }
    // Opening closes the previous film even if it then fails, so the graph counts as empty until
    // the open succeeds and run() refuses it.
    rendered_ = false;
    HRESULT result = decoder_.open(path);
    if (dshow_failed(result)) {
        return result;
    }
    path_ = path;
    rendered_ = true;
    played_ = false;
    return DSHOW_S_OK;
}

HRESULT FilterGraph::putOwner(Win32Window owner) {
    owner_ = owner;
    return DSHOW_S_OK;
}

HRESULT FilterGraph::putWindowStyle(std::uint32_t style) {
    style_ = style;
    return DSHOW_S_OK;
}

HRESULT FilterGraph::setWindowPosition(int, int, int width, int height) {
    // The position is ignored. The size applies from the next picture decoded; one already pending
    // keeps its own.
    width_ = width;
    height_ = height;
    return DSHOW_S_OK;
}

HRESULT FilterGraph::putVisible(int visible) {
    visible_ = visible != 0;
    return DSHOW_S_OK;
}

HRESULT FilterGraph::run() {
    if (!rendered_) {
        return DSHOW_E_UNEXPECTED;
    }
    if (running_) {
        return DSHOW_S_OK;
    }
    // The decoder cannot go back, so a second run reopens the file. The first run uses the decoder
    // as renderFile() left it.
    if (played_ && dshow_failed(decoder_.open(path_.c_str()))) {
        rendered_ = false;
        return DSHOW_E_FAIL;
    }
    played_ = true;
    running_ = true;
    hasPending_ = false;
    ended_ = false;
    endTime_ = 0.0;
    shown_ = 0;
    start_ = Clock::now();
    return DSHOW_S_OK;
}

HRESULT FilterGraph::stop() {
    // rendered_ and played_ stay set, so a later run() starts the film again from its beginning.
    running_ = false;
    hasPending_ = false;
    return DSHOW_S_OK;
}

bool FilterGraph::advance() {
    if (ended_) {
        return false;
    }
    if (!decoder_.next(width_, height_, &pending_)) {
        ended_ = true;
        hasPending_ = false;
        return false;
    }
    hasPending_ = true;
    // Keeps the latest end seen, so a picture with an earlier time cannot shorten the film.
    if (pending_.end > endTime_) {
        endTime_ = pending_.end;
    }
    return true;
}

void FilterGraph::show() {
    hasPending_ = false;
    // A picture counts as shown even when hidden or without a device, so the film keeps its pace
    // either way.
    ++shown_;
    Direct3DDevice8* device = visible_ ? d3d_device_of_window(owner_) : nullptr;
    if (device != nullptr) {
        device->showFilmFrame(pending_.pixels.data(), pending_.width, pending_.height);
    }
}

FilterGraph::Clock::time_point FilterGraph::due(double seconds) const {
    return start_ + std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(seconds > 0.0 ? seconds : 0.0));
}

HRESULT FilterGraph::waitForCompletion(int timeoutMs, int* eventCode) {
    if (eventCode == nullptr) {
        return DSHOW_E_POINTER;
    }
    if (!running_) {
        return DSHOW_E_UNEXPECTED;
    }
    const bool forever = timeoutMs < 0;
    // A negative timeout puts the deadline in the past, so each use of it is guarded by forever.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (owner_ != 0 && win32_is_window(owner_) == 0) {
            *eventCode = DSHOW_EC_USERABORT;
            return DSHOW_S_OK;
        }
        if (!hasPending_) {
            advance();
        }
        Clock::time_point now = Clock::now();
        while (hasPending_ && due(pending_.start) <= now) {
            show();
            advance();
            now = Clock::now();
            // Behind the film (a caller stalled or slower than the pictures),
            // the wait still ends at its time, having shown one picture at
            // least: the caller goes on seeing its keys and messages.
            if (!forever && now >= deadline) {
                break;
            }
        }
        // After the last picture the wait runs on to its end: one lasting from 1.96 to 2.0 seconds
        // stays up until 2.0 before completion is reported. running_ stays true, so further waits
        // report completion again until stop().
        Clock::time_point next = hasPending_ ? due(pending_.start) : due(endTime_);
        if (!hasPending_ && next <= now) {
            *eventCode = DSHOW_EC_COMPLETE;
            return DSHOW_S_OK;
        }
        if (!forever && now >= deadline) {
            return DSHOW_E_ABORT;
        }
        // Wakes at whichever comes first. With a 10 ms timeout and a picture due in 40 ms it wakes
        // after 10, returns DSHOW_E_ABORT on the next turn, and leaves the picture pending for the
        // next call.
        std::this_thread::sleep_until(forever || next < deadline ? next : deadline);
    }
}
