/*
 * Checks how the driver filters, sorts and cuts off its display mode and adapter tables, and how
 * the free mode functions read them. The tables are ready once a driver is constructed, so only
 * the last test creates a device. The free functions take no driver and answer for the one that is
 * alive, so their results depend on when they are called.
 */
#include "render/d3d8/RenderDriver.h"

#include "tests/render/RenderTestSupport.h"

namespace {

// The argument supplies only the count. The names come from the free function, so the driver
// passed in must be the live one.
std::vector<std::string> mode_names(const RenderDriver& driver) {
    std::vector<std::string> names;
    for (int n = 0; n < driver.displayModeCount(); ++n) {
        char text[36];
        EXPECT_EQ(rnd_display_mode_name(n, text), 1);
        names.push_back(text);
    }
    return names;
}

// With every format accepted, R5G6B5 stands for 16 bits and X8R8G8B8 for 32, so the X1R5G5B5 and
// A8R8G8B8 modes drop out. 800 by 600 appears twice because 60 and 75 Hz are separate modes and
// the name omits the rate.
TEST(RenderDriverModes, OneFormatPerDepthSortedDeepestFirstThenBySize) {
    static const struct {
        const char* what;
        std::vector<D3dFormat> fullScreen;
        std::vector<std::string> names;
    } rows[] = {
        {"every format",
         {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
         {"640 480 32", "800 600 32", "800 600 32", "1024 768 32", "800 600 16"}},
        {"555 and alpha only", {D3DFMT_X1R5G5B5, D3DFMT_A8R8G8B8}, {"640 480 32", "800 600 16"}},
        {"none", {}, {}},
    };
    for (const auto& row : rows) {
        D3dRecordAnswers answers = d3d_record_default_answers();
        answers.deviceTypeFormats = row.fullScreen;
        answers.modes = {
            {800, 600, 60, D3DFMT_R5G6B5},    {800, 600, 60, D3DFMT_X1R5G5B5},
            {1024, 768, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8},
            {640, 480, 60, D3DFMT_A8R8G8B8},  {800, 600, 75, D3DFMT_X8R8G8B8},
            {640, 480, 60, D3DFMT_X8R8G8B8},  {640, 480, 60, D3DFMT_R8G8B8},
        };
        rnd_test_use_record(answers);
        RenderDriver driver;
        EXPECT_EQ(mode_names(driver), row.names) << row.what;
    }
}

// modeIndex is the place in the adapter's list. The 85 Hz mode (0) stays ahead of the 60 Hz one
// (2), so equal sizes must not be reordered by rate.
TEST(RenderDriverModes, RefreshRateTwinsKeepTheAdapterOrder) {
    D3dRecordAnswers answers = d3d_record_default_answers();
    answers.modes = {
        {800, 600, 85, D3DFMT_X8R8G8B8},
        {640, 480, 60, D3DFMT_X8R8G8B8},
        {800, 600, 60, D3DFMT_X8R8G8B8},
    };
    rnd_test_use_record(answers);
    RenderDriver driver;
    ASSERT_EQ(driver.displayModeCount(), 3);
    EXPECT_EQ(driver.displayMode(0).modeIndex, 1);
    EXPECT_EQ(driver.displayMode(1).modeIndex, 0);
    EXPECT_EQ(driver.displayMode(2).modeIndex, 2);
}

TEST(RenderDriverModes, TablesDropWhatIsPastTheirRoom) {
    D3dRecordAnswers answers = d3d_record_default_answers();
    answers.modes.clear();
    for (std::uint32_t n = 0; n < 200; ++n) {
        // Widths rise from 640 to 839, so sorting moves nothing and the last kept entry's
        // modeIndex equals its own place.
        answers.modes.push_back({640 + n, 480, 60, D3DFMT_X8R8G8B8});
    }
    answers.adapterCount = 20;
    rnd_test_use_record(answers);
    RenderDriver driver;
    ASSERT_EQ(driver.displayModeCount(), RND_MAX_DISPLAY_MODES);
    EXPECT_EQ(driver.displayMode(RND_MAX_DISPLAY_MODES - 1).modeIndex, RND_MAX_DISPLAY_MODES - 1);

    RenderAdapter* table = nullptr;
    EXPECT_EQ(driver.getAdapters(&table), RND_MAX_ADAPTERS);
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table[15].driverName, "record 15");
    EXPECT_EQ(table[15].index, 15);
}

TEST(RenderDriverModes, ModeNamesAndTheCurrentMode) {
    rnd_test_use_record();
    char text[36] = "x";
    EXPECT_EQ(rnd_display_mode_name(0, text), 0); // no driver
    EXPECT_STREQ(text, "");
    EXPECT_EQ(rnd_current_display_mode(), 0);

    RenderDriver driver;
    ASSERT_EQ(rnd_display_mode_count(), 3);
    EXPECT_EQ(rnd_display_mode_name(0, text), 1);
    EXPECT_STREQ(text, "640 480 32");
    static const int outside[] = {-1, 3, 1000};
    for (int index : outside) {
        // Refilled each time, so an empty string afterwards proves the call cleared it.
        text[0] = 'x';
        EXPECT_EQ(rnd_display_mode_name(index, text), 0) << index;
        EXPECT_STREQ(text, "") << index;
    }
    // Picks a mode other than entry 0, since 0 is also the answer without a driver.
    ASSERT_TRUE(driver.createDevice(800, 600, 32, false));
    EXPECT_EQ(rnd_current_display_mode(), 1);
}

} // namespace
