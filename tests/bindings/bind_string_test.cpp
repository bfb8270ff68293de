#include "tests/bindings/BindingsTest.h"

#include "script/runtime/StringPool.h"

namespace {

using StringNativesTest = BindingsTest;

// A script that finalizes a String itself leaves the collector's finalizer
// nothing to give back: a text the pool shares with another holder keeps
// that holder's reference.
TEST_F(StringNativesTest, AnExplicitFinalizeReleasesTheTextOnce) {
    StringPool* pool = machine->strings();
    ASSERT_NE(pool->add("shared"), nullptr);
    call("finalizeText");
    EXPECT_EQ(pool->references("shared"), 1);
    EXPECT_EQ(pool->getString("shared"), nullptr);
    machine->gc();
    machine->runFinalization();
    machine->clearAuxList();
    EXPECT_EQ(pool->references("shared"), 1);
    pool->release("shared");
}

TEST_F(StringNativesTest, AFinalizedStringHasNoTextLeft) {
    call("logFinalized");
    EXPECT_EQ(logged, "<null>\n");
    EXPECT_EQ(machine->strings()->references("gone"), 0);
}

} // namespace
