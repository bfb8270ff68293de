#pragma once

struct CullBatch;
struct CullVolume;

// Kinds of a CullEntry.
enum CullEntryKind {
    CULL_ENTRY_SPHERE = 0,     // extent[0] is the radius
    CULL_ENTRY_BOX = 1,        // axis-aligned, extent holds the half extents
    CULL_ENTRY_EVERYTHING = 2, // no volume: reaches everywhere
    CULL_ENTRY_NOTHING = 3,    // empty: touches nothing
};

// Kinds of a cull test.
enum CullTestKind {
    CULL_OVERLAP = 1, // does the entry touch the volume?
    CULL_CONTAIN = 2, // does it touch it, and does it lie wholly inside?
};

// One object to test: its volume and its result code, which the tests rewrite.
struct CullEntry {
    int kind;
    int code;
    void* owner;
    float center[3];
    float extent[3];
};

// A test function runs test slot `test` of batch over its entries.
using CullTestFunction = void (*)(int test, CullBatch& batch);

// Up to 16 entries and up to two tests. A test only rewrites entries whose
// code equals its match code, to its outside, inside or crossing code, so a
// second test can refine what the first left undecided. The batch keeps a
// pointer to each test's volume, which must live until the batch has run.
struct CullBatch {
    static constexpr int kMaxEntries = 16;
    static constexpr int kMaxTests = 2;

    int entryCount;
    int testCount;
    const CullVolume* volumes[kMaxTests];
    int matchCodes[kMaxTests];
    int outsideCodes[kMaxTests];
    int insideCodes[kMaxTests];
    int crossingCodes[kMaxTests];
    CullTestFunction tests[kMaxTests];
    CullEntry entries[kMaxEntries];

    // Stores a test in the next slot with the function the table holds for
    // the volume's mode and kind (none for an empty cell or a mode or kind
    // outside the table: such a test does nothing) and returns the slot. With
    // both slots taken it returns -1 and stores nothing.
    int addTest(const CullVolume& volume, int kind, int match, int outside, int inside,
                int crossing);
};
