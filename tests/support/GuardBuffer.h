#pragma once

#include <cstring>
#include <gtest/gtest.h>

// A text buffer with guard bytes on both sides. A function under test writes
// into data(); the destructor fails the running test when a guard byte changed,
// that is when the function wrote outside the size it was given.
template <int Size>
class GuardBuffer {
public:
    static constexpr int kGuard = 16;
    static constexpr unsigned char kPattern = 0xA5;

    GuardBuffer() { std::memset(bytes, kPattern, sizeof(bytes)); }
    ~GuardBuffer() { EXPECT_TRUE(intact()) << "write outside a " << Size << "-byte buffer"; }

    char* data() { return reinterpret_cast<char*>(bytes + kGuard); }
    int size() const { return Size; }

    // The bytes from data() + from to the end of the buffer still hold the
    // pattern: the function under test left them alone.
    bool untouchedFrom(int from) const {
        for (int i = from; i < Size; ++i) {
            if (bytes[kGuard + i] != kPattern) {
                return false;
            }
        }
        return true;
    }

    bool intact() const {
        for (int i = 0; i < kGuard; ++i) {
            if (bytes[i] != kPattern || bytes[kGuard + Size + i] != kPattern) {
                return false;
            }
        }
        return true;
    }

private:
    unsigned char bytes[Size + 2 * kGuard];
};
