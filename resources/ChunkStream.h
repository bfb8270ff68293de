#pragma once

#include <atomic>
#include <cstdint>

// Flag bits of a ChunkStream.
constexpr uint32_t CS_OPEN = 1u << 0;
constexpr uint32_t CS_STARTED = 1u << 1;
constexpr uint32_t CS_END = 1u << 2;
constexpr uint32_t CS_IN_FLIGHT = 1u << 4;
// The file could not be opened, or a chunk of it could not be read: the
// owning resource is marked failed.
constexpr uint32_t CS_FAILED = (1u << 30) | (1u << 31);

// Room of the stream's file name, terminator included.
constexpr int CS_NAME_SIZE = 256;

// What a whole-file read hands its owner: each chunk's bytes as they arrive,
// final set on the last call (whose chunk may be empty). The bytes stay valid
// only during the call.
typedef void (*ChunkConsumer)(void* user, const uint8_t* bytes, int length, int final);

// Reads one region of a file in chunks through the asynchronous reader, with
// one chunk buffer and at most one read in flight. Owned by the data object of
// a MESH or TEXTURE resource, which decides what to do with each chunk.
//
// Used on the game thread. The completion runs on the reader thread and writes
// only available, then pending (release); the game thread looks at the chunk
// only after it has seen pending 0 (acquire) in poll. stop and the destructor
// wait for a read in flight, so the reader never writes into a freed buffer.
class ChunkStream {
public:
    ChunkStream() = default;
    ~ChunkStream();
    ChunkStream(const ChunkStream&) = delete;
    ChunkStream& operator=(const ChunkStream&) = delete;

    // Remembers the region of length bytes at offset (length 0: to the end of
    // the file) read in chunks of chunkSize; reads nothing. 1, or 0 with
    // CS_FAILED set when the file cannot be opened or its name does not fit in
    // CS_NAME_SIZE characters.
    int open(const char* name, int chunkSize, uint32_t offset, uint32_t length);
    // Open and not started: allocates the buffer and requests the chunk at
    // position within the region. A failed allocation leaves it not started.
    // Otherwise nothing. Result 1.
    int start(uint32_t position);
    // Notices a finished read: clears CS_IN_FLIGHT; a read that failed sets
    // CS_FAILED and CS_END. Result 1.
    int poll();
    // Consumes the current chunk and requests the next (or marks the end). 0
    // when nothing can be done now: not open, not started, at the end or a
    // read in flight.
    int advance();
    // Waits for a read in flight, frees the buffer and rewinds to position 0,
    // not started. Result 1.
    int stop();
    // Stops, frees the buffer and forgets the file. Result 1.
    int close();

    // One step of reading the whole region, called once per load step: 0 not
    // done yet, 1 done (every byte and the final call went to consume), -1
    // failed (the stream could not be opened or a read failed; nothing final
    // is handed over). The stream is stopped after 1 and -1.
    int readStep(ChunkConsumer consume, void* user);

    uint32_t getFlags() const { return flags; }
    int getMode() const { return mode; }
    int getChunkSize() const { return chunkSize; }
    // Bytes of the current chunk that arrived; valid after poll saw no read in flight.
    int getAvailable() const { return available.load(std::memory_order_acquire); }
    const uint8_t* getBuffer() const { return buffer; }
    const char* getFileName() const { return fileName; }
    uint32_t getBaseOffset() const { return baseOffset; }
    uint32_t getTotal() const { return total; }
    uint32_t getPosition() const { return position; }
    bool readInFlight() const { return (flags & CS_IN_FLIGHT) != 0; }

private:
    friend void chunk_read_complete(void* stream, int status, void* data, int length);

    void fetch();

    int mode = 0; // 0 none, 1 file
    uint32_t flags = 0;
    std::atomic<int32_t> pending{0};
    int chunkSize = 0;
    // Bytes of the current chunk; the completion of a failed read stores -1,
    // which poll turns into CS_FAILED.
    std::atomic<int32_t> available{0};
    uint8_t* buffer = nullptr;
    char fileName[CS_NAME_SIZE] = {};
    uint32_t baseOffset = 0;
    uint32_t total = 0;
    uint32_t position = 0;
};

// The completion of a chunk read, on the reader thread: available = length
// (or the failure mark when status is non-zero), then pending = 0.
void chunk_read_complete(void* stream, int status, void* data, int length);
