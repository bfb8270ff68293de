#pragma once

#include <cstdint>

class Resource;
struct ResourceLoadRequest;

// Index of the dynamic package (run-time records) and of a closed slot.
constexpr uint32_t RES_NO_PACKAGE = 0xFFFF;
// Room of a package file name, terminator included.
constexpr int RES_PACKAGE_NAME_SIZE = 64;
// Room of a dependency's file name, terminator included.
constexpr int RES_DEPENDENCY_NAME_SIZE = 56;

// Layout of a package file (little-endian, unaligned): a 16-byte header
// ("RPAK" 0 2 0 0, then the two dependency counts), 64-byte dependency
// records, a 16-byte directory header (size in bytes, entry count, two spare
// words), the directory entries back to back, and the data blocks.
constexpr uint32_t RPK_HEADER_SIZE = 16;
constexpr uint32_t RPK_DEPENDENCY_SIZE = 64;
constexpr uint32_t RPK_DIRECTORY_HEADER_SIZE = 16;
// A directory entry: parent id, id, type, flags, spare word, data offset, data
// length, alias length n, the alias in n bytes, then for RIF_INSTANCE entries
// a 48-byte bounds block (centre, half extents, 24 spare bytes).
constexpr uint32_t RPK_ENTRY_FIXED_SIZE = 23;
constexpr uint32_t RPK_ENTRY_BOUNDS_SIZE = 48;

// One package this package refers to; entry 0 of the table is the package
// itself.
struct ResourceDependency {
    uint16_t high = 0;                     // high 16 bits of the record's first word
    uint16_t engineIndex = RES_NO_PACKAGE; // RES_NO_PACKAGE when its file does not exist
    char name[RES_DEPENDENCY_NAME_SIZE] = {};
    uint32_t last = 0; // the record's last word
};

// One package of the engine's table: its index, its file name as registered
// (with its "\" and letter case; the file layer resolves it), its state and
// its dependency table. A package stays closed until its first use; opening
// it makes a not-loaded record for each directory entry, and each record's
// data is read from the file when it is loaded.
//
// Package-relative ids: the low 16 bits index the resource (never 0), the high
// 16 bits are 0 for this package or h for the package of dependency h.
//
// The file is trusted for nothing: every count, size and offset is held
// against the bytes that are there, and names are read within their fields.
// The id map that a side file ("%s.kxd") would hold is never filled, so
// closing writes no side file.
//
// Game thread only, except res_load_complete (the reader thread).
class ResourcePackage {
public:
    enum State : uint32_t { CLOSED = 0, OPENING = 1, OPEN = 2 };

    ResourcePackage() = default;
    ~ResourcePackage();
    ResourcePackage(const ResourcePackage&) = delete;
    ResourcePackage& operator=(const ResourcePackage&) = delete;

    // A closed package registered under index and name; name must be shorter
    // than RES_PACKAGE_NAME_SIZE (longer ones are refused before this).
    void init(uint32_t index, const char* name);
    // Frees the dependency table, forgets index and name: back to a closed slot.
    void close();

    // The state when not closed. A closed package whose file does not exist
    // stays closed and gives 0 (it is tried again at the next use). Otherwise
    // it becomes open and gives 2: registers its dependencies and makes the
    // records of its directory, stopping at the first entry that does not
    // fit; a file that cannot be opened leaves it open and empty.
    uint32_t open();
    // Parses the entry in the room bytes at entry and makes its record under
    // parent (else the record of parentId, else the root record); out gets the
    // record or null. The entry's size, or 0 when it does not fit in room (no
    // record). An entry whose id translates to 0 makes no record.
    uint32_t readEntry(const uint8_t* entry, uint32_t room, uint32_t parentId, Resource** out,
                       Resource* parent);

    // The engine id of a package-relative id; 0 when it names nothing: low
    // bits 0, a dependency number beyond the table or a dependency whose file
    // does not exist. The dynamic package gives ids back unchanged.
    uint32_t globalId(uint32_t relative) const;
    // The package of dependency h, opened; null for an h beyond the table or a
    // dependency whose file does not exist.
    ResourcePackage* dependencyPackage(uint32_t h) const;

    // The record's data now, in a buffer freed with freeData: a copy of the
    // bytes a run-time record owns, or the block read from the package file.
    // Null for length 0, a file that cannot be opened, a block that does not
    // lie wholly inside the file or a failed allocation.
    uint8_t* readData(Resource* record);
    // Queues the read of the record's data block on the asynchronous reader
    // into a buffer it allocates and keeps in request->buffer, for the game
    // thread to free should the read be cancelled before it runs;
    // res_load_complete hands it to request on the reader thread. A run-time
    // record's bytes are copied into the request at once, which then counts
    // as arrived; so does, without data and before anything is allocated, a
    // block that does not lie wholly inside the file. 0 on success (length 0:
    // nothing queued), negative on failure (the reader's refusal, -3 for a
    // failed allocation).
    int readDataAsync(Resource* record, ResourceLoadRequest* request);
    // Frees a buffer of the reads; null is ignored.
    static void freeData(uint8_t* data);

    int dependencyCount() const { return dependencies; }
    const ResourceDependency* dependency(uint32_t h) const;

    uint32_t engineIndex = RES_NO_PACKAGE;
    char fileName[RES_PACKAGE_NAME_SIZE] = {};
    // The file handle while readData reads, else 0.
    int readHandle = 0;
    uint32_t state = CLOSED;
    // The two counts as the file gives them; dependencies counts the records
    // that were there to be read.
    uint32_t firstCount = 0;
    uint32_t secondCount = 0;

private:
    void readDependencies(const uint8_t* records, uint32_t count);
    void walkDirectory(const uint8_t* directory, uint32_t size, uint32_t count);

    ResourceDependency* table = nullptr; // dependencies + 1 entries, or null
    int dependencies = 0;
};

// The completion of a background data read, on the reader thread: stores the
// data (null and the buffer freed when status is non-zero), takes the buffer
// out of the request, sets the request's arrived bit, then clears its
// in-flight word (release). It touches nothing but its request.
void res_load_complete(void* request, int status, void* data, int length);
