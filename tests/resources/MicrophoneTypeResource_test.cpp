/*
 * Checks that microphone types take radius and sensitivity from text or from a package entry, with
 * defaults of 0 and 1.
 */
#include "resources/MicrophoneTypeResource.h"

#include "tests/resources/SimpleTypeTestEngine.h"

TEST_F(SimpleTypeTest, MicrophoneTypeReadsRadiusAndSensitivity) {
    Resource* record = nullptr;
    MicrophoneTypeData* data = loaded<MicrophoneTypeData>(UC_TRMICROPHONE, "noise 1\r\n", &record);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->radius, 0.0f);
    EXPECT_EQ(data->sensitivity, 1.0f);
    EXPECT_EQ(record->detail, 1.0f);
    // Keys match whatever their case, and the last line needs no line end. The record variable
    // still refers to the first load, which is the one unloaded below.
    data = loaded<MicrophoneTypeData>(UC_TRMICROPHONE, "Radius 12.5\nsensitivity 0.5");
    EXPECT_EQ(data->radius, 12.5f);
    EXPECT_EQ(data->sensitivity, 0.5f);
    EXPECT_EQ(record->unload(0), 0);
    EXPECT_EQ(record->detail, 0.0f);
    EXPECT_FALSE(record->isLoaded());
}

TEST_F(SimpleTypeTest, PackageMicrophoneTypeIsReadUpToItsLength) {
    Resource* record = packaged(7);
    ASSERT_NE(record, nullptr);
    auto* data = static_cast<MicrophoneTypeData*>(record->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->radius, 2.5f);
    EXPECT_EQ(data->sensitivity, 0.25f);
}
