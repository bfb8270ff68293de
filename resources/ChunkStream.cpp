/*
 * Reads a region of a file piece by piece into one reused buffer. The game thread opens the
 * stream, starts it, then polls and advances until the end, and readStep wraps that sequence for a
 * caller that comes back once per step. fetch issues each request, and chunk_read_complete reports
 * its result from the reader thread through two atomics. The flags are changed on the game thread
 * only, which is why they are a plain integer.
 */
#include "resources/ChunkStream.h"

#include "platform/sys_clock.h"
#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"

#include <climits>

ChunkStream::~ChunkStream() {
    close();
}

int ChunkStream::open(const char* name, int size, uint32_t offset, uint32_t length) {
    // A stream being reopened lets its read in flight finish first.
    stop();
    // A name cut to fit would designate another file.
    if (name == nullptr || sys_strlen(name) >= CS_NAME_SIZE || size <= 0) {
        flags |= CS_FAILED;
        return 0;
    }
    sys_strncpy(fileName, name, CS_NAME_SIZE);
    // The file is opened just to prove that it can be and to learn its size. Each chunk request
    // names the file again, so no handle is kept.
    int file = sys_file_open_read(fileName);
    if (file == 0) {
        flags |= CS_FAILED;
        return 0;
    }
    int fileSize = sys_file_size(file);
    sys_file_close(file);
    baseOffset = offset;
    if (length == 0) {
        uint32_t end = fileSize > 0 ? static_cast<uint32_t>(fileSize) : 0;
        // With a file of 1000 bytes and offset 300 the region is 700 bytes. An offset past the end
        // gives an empty region instead of a wrapped length.
        length = end > offset ? end - offset : 0;
    }
    total = length;
    position = 0;
    chunkSize = size;
    mode = 1;
    flags |= CS_OPEN;
    return 1;
}

int ChunkStream::start(uint32_t at) {
    if ((flags & CS_OPEN) == 0 || (flags & CS_STARTED) != 0 || buffer != nullptr) {
        return 1;
    }
    buffer = static_cast<uint8_t*>(sys_alloc(chunkSize));
    if (buffer == nullptr) {
        return 1;
    }
    position = at;
    flags |= CS_STARTED;
    // Cleared before the request, so a request that is refused counts as 0 bytes arrived.
    available.store(0, std::memory_order_relaxed);
    fetch();
    return 1;
}

void ChunkStream::fetch() {
    // Compared before subtracting, so the unsigned difference cannot wrap. A region of 10000 bytes
    // in chunks of 4096 is asked for as 4096, 4096 and 1808.
    uint32_t left = position < total ? total - position : 0;
    uint32_t n = left < static_cast<uint32_t>(chunkSize) ? left : static_cast<uint32_t>(chunkSize);
    if (n == 0) {
        flags |= CS_END;
        return;
    }
    // Added in 64 bits, since the sum of two 32-bit values could wrap and pass the test below.
    uint64_t at = static_cast<uint64_t>(baseOffset) + position;
    if (at + n > static_cast<uint64_t>(INT_MAX)) {
        // The reader cannot address it: the same as a read past the file's end.
        flags |= CS_FAILED | CS_END;
        return;
    }
    // Both marks are set before the request because the completion may run before the call
    // returns. Setting pending afterwards could overwrite the completion's 0, and the stream would
    // then wait for ever.
    flags |= CS_IN_FLIGHT;
    pending.store(1, std::memory_order_relaxed);
    int result = sys_file_read_async(fileName, buffer, static_cast<int>(at), static_cast<int>(n),
                                     chunk_read_complete, this, 0);
    if (result < 0) {
        // Refused (the request table may be full): the next advance asks again.
        flags &= ~CS_IN_FLIGHT;
        pending.store(0, std::memory_order_relaxed);
    }
}

void chunk_read_complete(void* user, int status, void*, int length) {
    ChunkStream* stream = static_cast<ChunkStream*>(user);
    stream->available.store(status != 0 ? -1 : length, std::memory_order_release);
    stream->pending.store(0, std::memory_order_release);
}

int ChunkStream::poll() {
    if ((flags & CS_IN_FLIGHT) != 0 && pending.load(std::memory_order_acquire) == 0) {
        flags &= ~CS_IN_FLIGHT;
        // A chunk that cannot be read would be asked for again for ever: the
        // stream ends as failed instead.
        if (available.load(std::memory_order_relaxed) < 0) {
            // The failure mark becomes 0 so that it is never used as a length.
            available.store(0, std::memory_order_relaxed);
            flags |= CS_FAILED | CS_END;
        }
    }
    return 1;
}

int ChunkStream::advance() {
    poll();
    if ((flags & CS_OPEN) == 0 || (flags & CS_STARTED) == 0 || (flags & CS_END) != 0 ||
        (flags & CS_IN_FLIGHT) != 0) {
        return 0;
    }
    if (position < total) {
        // Moves by the bytes that arrived, not by those requested. After a refused request that is
        // 0, so the same position is asked for again.
        position += static_cast<uint32_t>(available.load(std::memory_order_relaxed));
        available.store(0, std::memory_order_relaxed);
        fetch();
    } else {
        flags |= CS_END;
        available.store(0, std::memory_order_relaxed);
    }
    return 1;
}

int ChunkStream::stop() {
    if ((flags & CS_OPEN) != 0 && (flags & CS_STARTED) != 0) {
        // The buffer belongs to the reader while a request is in flight, so it is freed only after
        // the wait. CS_OPEN and CS_FAILED survive: the stream can be started again, and readStep
        // still sees a failure.
        for (poll(); (flags & CS_IN_FLIGHT) != 0; poll()) {
            sys_sleep(1.0f);
        }
        sys_free(buffer);
        buffer = nullptr;
        flags &= ~(CS_STARTED | CS_END);
        position = 0;
    }
    return 1;
}

int ChunkStream::close() {
    stop();
    sys_free(buffer);
    buffer = nullptr;
    chunkSize = 0;
    mode = 0;
    flags &= ~CS_OPEN;
    return 1;
}

int ChunkStream::readStep(ChunkConsumer consume, void* user) {
    if ((flags & CS_FAILED) != 0 || (flags & CS_OPEN) == 0) {
        stop();
        return -1;
    }
    if ((flags & CS_STARTED) == 0) {
        // When no buffer can be had, the stream stays unstarted and the next step tries again.
        start(0);
        return 0;
    }
    poll();
    if ((flags & CS_IN_FLIGHT) != 0) {
        return 0;
    }
    // An empty region has CS_END set by start already, and goes straight to the final call.
    if ((flags & CS_END) == 0) {
        int arrived = available.load(std::memory_order_relaxed);
        if (arrived > 0) {
            consume(user, buffer, arrived, 0);
        }
        // Consuming has to come first, since advance clears the length and lets the reader write
        // over the buffer.
        advance();
        if ((flags & CS_END) == 0) {
            return 0;
        }
    }
    if ((flags & CS_FAILED) != 0) {
        stop();
        return -1;
    }
    // The last bytes went out above, so this call carries length 0. A region of 10000 bytes in
    // chunks of 4096 makes three calls with data and then this one.
    consume(user, buffer, available.load(std::memory_order_relaxed), 1);
    stop();
    return 1;
}
