// Linked into every test binary: proves the program runs on the system's own
// operator new, which answers null instead of throwing.
#include <gtest/gtest.h>

#include <new>

extern "C" int sys_new_is_linked();

TEST(OwnHeap, GlobalNewIsTheSystemHeap) {
    EXPECT_EQ(sys_new_is_linked(), 1);
    EXPECT_EQ(::operator new(0), nullptr);
    EXPECT_EQ(::operator new(0, std::nothrow), nullptr);
}
