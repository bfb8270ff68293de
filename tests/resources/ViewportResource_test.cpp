#include "resources/ViewportResource.h"

#include "platform/sys_clock.h"
#include "tests/resources/SimpleTypeTestEngine.h"

#include <vector>

namespace {

// The renderer's viewport object as a recorder: one per registration,
// counting its deletions.
struct ViewObject : DualListNode {};

std::vector<Resource*> registered;
int deleted = 0;

void record_add(Resource* viewport, ViewportData* data) {
    registered.push_back(viewport);
    data->objects.append(RES_VIEW_LIST_SLOT, new ViewObject);
}

void record_delete(DualListNode* object) {
    ++deleted;
    delete object;
}

class ViewportTest : public SimpleTypeTest {
protected:
    void SetUp() override {
        SimpleTypeTest::SetUp();
        registered.clear();
        deleted = 0;
        res_services.addViewport = record_add;
        res_services.deleteView = record_delete;
    }
};

TEST_F(ViewportTest, ReadsItsRectangleAndRegisters) {
    Resource* record = nullptr;
    ViewportData* data = loaded<ViewportData>(
        UC_VIEWPORT, "priority 3\r\nLEFT 0.25\r\ntop 0.5\r\nwidth 0.5\r\nheight 0.25\r\n", &record);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->priority, 3);
    EXPECT_EQ(data->left, 0.25f);
    EXPECT_EQ(data->top, 0.5f);
    EXPECT_EQ(data->width, 0.5f);
    EXPECT_EQ(data->height, 0.25f);
    EXPECT_EQ(record->detail, 1.0f);
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0], record);

    data = loaded<ViewportData>(UC_VIEWPORT, "unknown 7\r\n");
    EXPECT_EQ(data->priority, 0);
    EXPECT_EQ(data->left, 0.0f);
    EXPECT_EQ(data->width, 1.0f);
    EXPECT_EQ(data->height, 1.0f);
}

TEST_F(ViewportTest, WithoutDataStillRegistersAtDetailZero) {
    Resource* record = described(UC_VIEWPORT, "priority 1");
    EXPECT_EQ(record->load(nullptr, 1.0f), 0.0f);
    EXPECT_TRUE(record->isLoaded());
    EXPECT_EQ(registered.size(), 1u);
    EXPECT_EQ(record->load(nullptr, 1.0f), 1.0f); // loaded: only reports
    EXPECT_EQ(registered.size(), 1u);
}

TEST_F(ViewportTest, UnloadDeletesEveryObjectThroughTheRenderer) {
    Resource* record = nullptr;
    ViewportData* data = loaded<ViewportData>(UC_VIEWPORT, "priority 1\r\n", &record);
    data->objects.append(RES_VIEW_LIST_SLOT, new ViewObject);
    EXPECT_EQ(record->unload(0), 0);
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(data->objects.isEmpty(RES_VIEW_LIST_SLOT));
    EXPECT_FALSE(record->isLoaded());

    // A renderer that leaves its object in the list cannot hang the unload.
    ViewObject kept;
    res_services.addViewport = nullptr;
    res_services.deleteView = [](DualListNode*) {};
    record->load(nullptr, 1.0f);
    data->objects.append(RES_VIEW_LIST_SLOT, &kept);
    record->unload(0);
    EXPECT_TRUE(data->objects.isEmpty(RES_VIEW_LIST_SLOT));
    EXPECT_FALSE(kept.isLinked(RES_VIEW_LIST_SLOT));
}

// From a package: the description ends without NUL or LF and the next block
// starts with digits, so a walk past its length would read "height 0.525".
// Read in the background. A record without any data is loaded by the engine
// without a load call, so it never registers (the writer asks "data=none").
TEST_F(ViewportTest, PackageDescriptionsAreReadUpToTheirLength) {
    Resource* view = packaged(4);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->acquireData(ACQ_SELF, 1.0f, 0.0f, 10.0f), nullptr);
    for (int i = 0; i < 1000 && !view->isLoaded(); ++i) {
        res_engine.processLoads();
        sys_sleep(1.0f);
    }
    auto* data = static_cast<ViewportData*>(view->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->priority, 3);
    EXPECT_EQ(data->left, 0.25f);
    EXPECT_EQ(data->height, 0.5f);
    EXPECT_EQ(view->detail, 1.0f);

    Resource* bare = packaged(11);
    ASSERT_NE(bare, nullptr);
    EXPECT_NE(bare->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f), nullptr);
    EXPECT_EQ(bare->detail, 1.0f);
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0], view);
}

} // namespace
