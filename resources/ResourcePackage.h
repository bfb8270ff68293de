#pragma once

#include <cstdint>

// Index of the dynamic package (run-time records) and of a closed slot.
constexpr uint32_t RES_NO_PACKAGE = 0xFFFF;
// Room of a package file name, terminator included.
constexpr int RES_PACKAGE_NAME_SIZE = 64;

// One package of the engine's table: its index, its file name as registered
// (with its "\" and letter case; the file layer resolves it) and whether it is
// open. A package stays closed until its first use.
class ResourcePackage {
public:
    enum State : uint32_t { CLOSED = 0, OPENING = 1, OPEN = 2 };

    // A closed package registered under index and name; name must be shorter
    // than RES_PACKAGE_NAME_SIZE (longer ones are refused before this).
    void init(uint32_t index, const char* name);
    // Back to closed.
    void close();

    uint32_t engineIndex = RES_NO_PACKAGE;
    char fileName[RES_PACKAGE_NAME_SIZE] = {};
    uint32_t state = CLOSED;
};
