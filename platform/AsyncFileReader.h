#pragma once

#include "platform/sys_file.h"

#include <atomic>
#include <pthread.h>

// The background reader of resource data: one thread serves a table of 64 read
// requests, always the queued one of highest priority (the lowest index among
// equals), reads its byte range into the caller's buffer and calls its
// completion on the reader thread. Up to 8 files stay open between requests;
// when a ninth is needed the one used longest ago is closed.
//
// Requests are queued and cancelled from the game thread. A completion runs
// outside the lock while its request is still marked running, so a cancel of
// its file or user returns only after the completion has finished. The
// reader's open files are picked, opened and closed only under the lock.
//
// There is one instance, constant-initialised and trivially destructible: the
// library start-up starts it before static constructors run and the shutdown
// stops it after static destructors have run.
class AsyncFileReader {
public:
    static constexpr int REQUESTS = 64;
    static constexpr int OPEN_FILES = 8;

    static AsyncFileReader& instance();

    // Clears the tables, creates the lock and the work semaphore and starts the
    // thread. Result 0 when the reader runs, -1 when a semaphore or the thread
    // could not be made (every request then gives -1).
    int start();
    // Serves what was queued, then ends the thread and waits for it. Called on
    // the reader thread (an exit inside a completion) it closes the reader's
    // files and semaphores and returns at once.
    void stop();

    // Queues a read of length bytes at offset of name into buffer (length 0:
    // the rest of the file). Result: the length; -1 when the reader is not
    // running, for a null or longer than 255 characters name, a negative offset
    // or length, or a null buffer; -5 when all 64 requests are in use.
    int enqueue(const char* name, void* buffer, int offset, int length, SysReadCallback callback,
                void* user, int priority);
    // Frees every queued request of the file (names compared without regard to
    // case, '\' equal to '/') without its completion, waits until none of its
    // requests runs, then closes the reader's copy of the file. Result 0, or -1
    // when the reader is not running.
    int cancelFile(const char* name);
    // The same for every request with that user data (no file is closed).
    int cancelUser(void* user);

    bool isRunning() const { return running.load(); }
    // How many files the reader holds open, and whether it holds name open.
    int openFileCount();
    bool holdsFile(const char* name);

private:
    struct Request {
        int state = 0; // 0 free, 1 queued, 2 running
        void* buffer = nullptr;
        char name[256] = {};
        int offset = 0;
        int length = 0;
        void* user = nullptr;
        int priority = 0;
        SysReadCallback callback = nullptr;
    };
    struct OpenFile {
        char name[256] = {};
        int index = -1; // back-end index, -1 when free
        unsigned stamp = 0;
    };

    static void* threadMain(void* self);
    void serve();
    bool lock();
    void unlock(bool locked);
    int openFile(const char* name);
    void closeFiles();
    void closeSemaphores();
    bool onReaderThread() const;

    Request requests[REQUESTS];
    OpenFile files[OPEN_FILES];
    unsigned useCounter = 0;
    std::atomic<int> lockSlot{-1};
    std::atomic<int> workSlot{-1};
    pthread_t thread{};
    std::atomic<bool> threadExists{false};
    std::atomic<bool> running{false};
    std::atomic<bool> stopFlag{false};
    std::atomic<bool> finished{false};
};
