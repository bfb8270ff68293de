#pragma once

// A named channel for diagnostic text. Writers on several threads are
// serialised by the channel's own semaphore (count 1 of 1). The text goes to
// the host's log sink, which by default writes nothing. The main log is a
// static object opened by the library start-up before static constructors run,
// so construction initialises nothing at run time (it is constant: closed, no
// name) and there is no destructor; close is explicit.
class LogChannel {
public:
    constexpr LogChannel() = default;

    // Copies name (at most 255 characters; null is empty) and creates the
    // channel's semaphore. Result 0. Without a free semaphore the channel
    // writes without a lock.
    int open(const char* name);
    // Closes the semaphore when the channel has one.
    void close();

    // Writes text under the channel's lock. Result 0.
    int write(const char* text);
    // Formats with the system's formatter (only when the sink writes, and
    // bounded, so no text overruns a buffer) and writes it. Result 0.
    int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // printf with "%d".
    int writeInt(int value);

    const char* name() const { return channelName; }
    // The semaphore slot, or -1 without one.
    int slot() const { return semaphore - 1; }

private:
    char channelName[256] = {};
    int semaphore = 0; // slot + 1; 0 means none
};
