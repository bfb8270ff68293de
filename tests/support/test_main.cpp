#include <gtest/gtest.h>

// The project's test main. Death tests fork into a fresh process that re-runs
// the test ("threadsafe"): threads started before main would otherwise be
// missing in the forked child and hang it at exit.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
