/*
 * Compares three ways of getting an entry's bytes (the immediate read, the background read and the
 * dumper) and checks what both reads do with empty, run-time, overlong and vanished data. The
 * fixture opens four packages before each test, and helpers turn package-relative ids into records
 * and raw buffers into byte vectors. A background read reports through a request: the test sets
 * inFlight to 1 before the call, waits for it to reach 0, and only then looks at the arrived flag
 * and the data. Buffers handed out by a read go back through ResourcePackage::freeData.
 */
#include "resources/ResourcePackage.h"

#include "platform/sys_clock.h"
#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "resources/ResourceLoadRequest.h"
#include "resources/res_types.h"
#include "tests/resources/PackageFixture.h"
#include "tests/support/HexFixture.h"

#include <cstring>

namespace {

// Null becomes an empty vector, whatever the length, so a read without data can be compared like
// any other.
std::vector<uint8_t> bytes_of(const uint8_t* data, uint32_t length) {
    return data != nullptr ? std::vector<uint8_t>(data, data + length) : std::vector<uint8_t>();
}

// The + 1 takes the terminating NUL along: "aov 1.2" has 7 characters and gives 8 bytes.
std::vector<uint8_t> text_bytes(const char* text) {
    return std::vector<uint8_t>(text, text + std::strlen(text) + 1);
}

// Waits (at most 10 s) until the request's read has completed.
bool wait_arrived(const ResourceLoadRequest& request) {
    double until = sys_time_ms() + 10000.0;
    while (request.inFlight.load(std::memory_order_acquire) != 0) {
        if (sys_time_ms() > until) {
            return false;
        }
        sys_sleep(0.0f);
    }
    // The flag is judged only once the request is out of flight, so false means either a timeout
    // or a request that ended without arriving.
    return (request.flags.load(std::memory_order_acquire) & RES_REQUEST_ARRIVED) != 0;
}

// The data of an entry as its manifest gives it.
struct SourceRow {
    const char* package;
    uint32_t id;
    int pattern;      // size of the patterned source file, or -1
    const char* text; // the text source (CR LF line ends, one NUL), or null
};

// Ids are relative to their package. The pattern sizes 65535, 65536 and 65537 lie just below, at
// and just above 64 KiB.
const SourceRow kSources[] = {
    {"system.rpk", 0x02, -1, "video_x 640\r\nvideo_y 480\r\n\r\nversion v1.22\r\n"},
    {"system.rpk", 0x04, -1, "hello Hello\r\ngoodbye Good bye\r\n"},
    {"system.rpk", 0x06, 256, nullptr},
    {"system.rpk", 0x14, 300000, nullptr},
    {"system.rpk", 0x15, 1, nullptr},
    {"system.rpk", 0x16, 65535, nullptr},
    {"system.rpk", 0x19, -1, "aov 1.2"},
    {"system.rpk", 0xFFFF, -1, ""},
    {"shared.rpk", 0x01, -1, "class Shared\r\n  extends Object\r\n"},
    {"shared.rpk", 0x03, 1000, nullptr},
    {"extra.rpk", 0x02, 65537, nullptr},
    {"frontend.rpk", 0x41, -1, "class GameInit\r\n\tstart menus\r\n"},
    {"frontend.rpk", 0x42, -1, "class Derived\r\nextends Shared\r\n"},
    {"frontend.rpk", 0x43, 65536, nullptr},
};

class PackageReadTest : public PackageFileTest {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests may rely on all four
    // packages being registered and open.
    void SetUp() override {
        PackageFileTest::SetUp();
        for (const char* name : {"system.rpk", "shared.rpk", "extra.rpk", "frontend.rpk"}) {
            ResourcePackage* package = registered(name);
            ASSERT_NE(package, nullptr);
            ASSERT_EQ(package->open(), 2u);
        }
    }
    // Turns a package-relative id into the engine's global id before the lookup; an unregistered
    // package gives null, like a record that is not found.
    static Resource* record_of(const char* package, uint32_t relative) {
        ResourcePackage* owner = registered(package);
        return owner != nullptr ? res_engine.find(owner->globalId(relative), 0) : nullptr;
    }
};

} // namespace

// Every entry of the test packages reads back, now and in the background, as
// the dumper extracts it; those with a known source equal it too.
TEST_F(PackageReadTest, EveryEntryReadsBackAsTheDumperExtractsIt) {
    int checked = 0;
    for (const char* name : {"system.rpk", "shared.rpk", "extra.rpk", "frontend.rpk"}) {
        ResourcePackage* package = registered(name);
        for (Resource* record : records_of(package->engineIndex)) {
            // The low 16 bits are the id within the package, which the dumper takes in decimal.
            std::string id = std::to_string(record->id & 0xFFFFu);
            CommandOutput extracted = rpkdump(name, id);
            ASSERT_EQ(extracted.status, 0) << name << " " << id;
            std::vector<uint8_t> expected(extracted.text.begin(), extracted.text.end());

            uint8_t* now = package->readData(record);
            // Null must mean exactly "no bytes": an entry with data may not fail, and an empty one
            // may not return a buffer.
            EXPECT_EQ(now == nullptr, record->dataLength == 0) << name << " " << id;
            EXPECT_EQ(bytes_of(now, record->dataLength), expected) << name << " " << id;
            ResourcePackage::freeData(now);

            // A zero-length read leaves its request in flight, so waiting for it here would run
            // into the timeout.
            if (record->dataLength == 0) {
                continue;
            }
            ResourceLoadRequest request;
            request.inFlight = 1;
            ASSERT_EQ(package->readDataAsync(record, &request), 0) << name << " " << id;
            ASSERT_TRUE(wait_arrived(request)) << name << " " << id;
            EXPECT_EQ(bytes_of(request.data, record->dataLength), expected) << name << " " << id;
            ResourcePackage::freeData(request.data);
            ++checked;
        }
    }
    // Guards against loops that pass because they saw too few records. It counts only entries with
    // data, and being larger than the 14 rows of kSources it shows that some are compared with the
    // dumper alone.
    EXPECT_EQ(checked, 18);

    // The sources do not come from the dumper, so an error that it shares with the reader would
    // still show here.
    for (const SourceRow& row : kSources) {
        Resource* record = record_of(row.package, row.id);
        ASSERT_NE(record, nullptr) << row.package << " " << row.id;
        std::vector<uint8_t> source =
            row.text != nullptr ? text_bytes(row.text) : pattern_bytes(row.pattern);
        uint8_t* data = registered(row.package)->readData(record);
        EXPECT_EQ(bytes_of(data, record->dataLength), source) << row.package << " " << row.id;
        ResourcePackage::freeData(data);
    }
}

// The background read runs on the reader thread: while the reader is held,
// nothing arrives.
TEST_F(PackageReadTest, TheBackgroundReadCompletesOnTheReaderThread) {
    Resource* record = record_of("extra.rpk", 2);
    ASSERT_NE(record, nullptr);
    ReaderGate gate;
    uint8_t held[4];
    // This small read exists for its completion, ReaderGate::hold, which keeps the reader thread
    // busy.
    ASSERT_EQ(sys_file_read_async("extra.rpk", held, 0, 4, ReaderGate::hold, &gate, 100), 4);
    // The reader must be inside the gate before the real request is queued; otherwise that request
    // could complete first and the checks below would depend on timing.
    gate.waitEntered();
    ResourceLoadRequest request;
    request.inFlight = 1;
    request.priority = 5;
    ASSERT_EQ(registered("extra.rpk")->readDataAsync(record, &request), 0);
    // Leaves time for a read that wrongly ran elsewhere to finish and be noticed.
    sys_sleep(20.0f);
    EXPECT_EQ(request.inFlight.load(), 1);
    EXPECT_EQ(request.flags.load() & RES_REQUEST_ARRIVED, 0u);
    // The request holds the read's buffer until the completion hands it over.
    EXPECT_NE(request.buffer, nullptr);
    gate.release();
    ASSERT_TRUE(wait_arrived(request));
    // The buffer has moved from buffer to data, so there is one owner and one freeData call.
    EXPECT_EQ(request.buffer, nullptr);
    EXPECT_EQ(bytes_of(request.data, record->dataLength), pattern_bytes(65537));
    ResourcePackage::freeData(request.data);
}

// The background read returns 0 here yet never touches the request: inFlight stays 1, so a caller
// has to check the length before waiting.
TEST_F(PackageReadTest, LengthZeroGivesNoDataAndQueuesNothing) {
    Resource* folder = record_of("system.rpk", 1);
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->dataLength, 0u);
    EXPECT_EQ(registered("system.rpk")->readData(folder), nullptr);
    ResourceLoadRequest request;
    request.inFlight = 1;
    EXPECT_EQ(registered("system.rpk")->readDataAsync(folder, &request), 0);
    sys_sleep(10.0f);
    EXPECT_EQ(request.inFlight.load(), 1);
    EXPECT_EQ(request.data, nullptr);
}

// A run-time record's data are the bytes it owns: both reads give a copy.
TEST_F(PackageReadTest, ARunTimeRecordGivesACopyOfItsBytes) {
    // An array rather than a pointer, so that sizeof counts the bytes: 11 characters and the NUL
    // make 12.
    static const char kBytes[] = "owned bytes";
    void* owned = sys_alloc(sizeof kBytes);
    std::memcpy(owned, kBytes, sizeof kBytes);
    ResourceDescriptor descriptor;
    descriptor.type = UC_SOUND;
    descriptor.id = res_engine.allocRuntimeId();
    // For a run-time record dataOffset carries the address of the bytes, not a position in a file.
    descriptor.dataOffset = reinterpret_cast<uintptr_t>(owned);
    descriptor.dataLength = sizeof kBytes;
    Resource* record = res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, nullptr);
    ASSERT_NE(record, nullptr);
    ResourcePackage* dynamic = res_engine.dynamicPackage();

    uint8_t* copy = dynamic->readData(record);
    ASSERT_NE(copy, nullptr);
    // A separate address lets the caller free the copy while the record keeps its own bytes.
    EXPECT_NE(static_cast<void*>(copy), owned);
    EXPECT_EQ(bytes_of(copy, sizeof kBytes), text_bytes(kBytes));
    ResourcePackage::freeData(copy);

    ResourceLoadRequest request;
    request.inFlight = 1;
    ASSERT_EQ(dynamic->readDataAsync(record, &request), 0);
    // There is no wait before this check: the request must already be complete when the call
    // returns.
    EXPECT_EQ(request.inFlight.load(), 0);
    EXPECT_NE(request.flags.load() & RES_REQUEST_ARRIVED, 0u);
    ASSERT_NE(request.data, nullptr);
    EXPECT_NE(static_cast<void*>(request.data), owned);
    EXPECT_EQ(bytes_of(request.data, sizeof kBytes), text_bytes(kBytes));
    ResourcePackage::freeData(request.data);
}

struct FailedReadRow {
    const char* what;
    uint32_t offset;
    uint32_t length;
};

// A block that the file does not hold wholly gives no data at all, now or in
// the background (where it still arrives, without data); so does a package
// file that is gone.
TEST_F(PackageReadTest, ABlockPastTheEndGivesNoData) {
    // The true block starts at 0xb6 = 182 and is 1000 bytes long, so it ends at 1182, the end of
    // the file. The first row reaches 1183, one byte too far.
    static const FailedReadRow rows[] = {
        {"the last block one byte longer", 0xb6, 1001},
        {"a block starting at the end", 1182, 1},
        {"a block starting past the end", 5000, 10},
        {"an offset beyond every file", 0xFFFFFF00u, 16},
    };
    Resource* texture = record_of("shared.rpk", 3);
    ASSERT_NE(texture, nullptr);
    ResourcePackage* shared = registered("shared.rpk");
    for (const FailedReadRow& row : rows) {
        // The live record is altered in place, so its real offset and length must be put back
        // before the good read below.
        texture->dataOffset = row.offset;
        texture->dataLength = row.length;
        EXPECT_EQ(shared->readData(texture), nullptr) << row.what;
        ResourceLoadRequest request;
        request.inFlight = 1;
        // Two outcomes are accepted: the request is taken and arrives without data, or the call
        // returns a negative value and nothing is waited for.
        int queued = shared->readDataAsync(texture, &request);
        if (queued == 0) {
            ASSERT_TRUE(wait_arrived(request)) << row.what;
            EXPECT_EQ(request.data, nullptr) << row.what;
        } else {
            EXPECT_LT(queued, 0) << row.what;
        }
    }
    // With the true block restored the same record reads in full, so the failed attempts left the
    // package usable.
    texture->dataOffset = 0xb6;
    texture->dataLength = 1000;
    uint8_t* whole = shared->readData(texture);
    EXPECT_EQ(bytes_of(whole, 1000), pattern_bytes(1000));
    ResourcePackage::freeData(whole);

    sys_file_delete("shared.rpk");
    EXPECT_EQ(shared->readData(texture), nullptr);
    ResourceLoadRequest request;
    request.inFlight = 1;
    // The missing file does not show in the return value, only in the arrived request's null data.
    ASSERT_EQ(shared->readDataAsync(texture, &request), 0);
    ASSERT_TRUE(wait_arrived(request));
    EXPECT_EQ(request.data, nullptr);
}

// Once allocated the whole 1.3 GiB block for a background read that could
// only fail; it arrives at once without data (tests/fixtures/findings/package/huge_block.hex).
TEST_F(PackageReadTest, ABlockLongerThanTheFileIsRefusedBeforeAnythingIsAllocated) {
    std::vector<uint8_t> bytes = read_hex_fixture(VARNOK_FINDINGS_DIR "/package/huge_block.hex");
    ASSERT_EQ(bytes.size(), 55u);
    write_file("huge.rpk", bytes);
    ResourcePackage* package = registered("huge.rpk");
    ASSERT_NE(package, nullptr);
    // Opening succeeds although the record claims 0x54056316 = 1409639190 bytes in a file of 55;
    // the length is refused only when the data are read.
    ASSERT_EQ(package->open(), 2u);
    Resource* mixer = res_engine.find(package->globalId(1), 0);
    ASSERT_NE(mixer, nullptr);
    ASSERT_EQ(mixer->dataLength, 0x54056316u);
    EXPECT_EQ(package->readData(mixer), nullptr);
    ResourceLoadRequest request;
    request.inFlight = 1;
    // Refusal still returns 0, so the caller learns of it from an arrived request whose data is
    // null.
    ASSERT_EQ(package->readDataAsync(mixer, &request), 0);
    EXPECT_EQ(request.buffer, nullptr);
    EXPECT_EQ(request.inFlight.load(), 0);
    EXPECT_TRUE(request.arrived());
    EXPECT_EQ(request.data, nullptr);
}
