#include "resources/ViewportResource.h"
#include "resources/res_create.h"
#include "tests/resources/SimpleTypeTestEngine.h"

#include <vector>

namespace {

struct ViewObject : DualListNode {};

struct Registration {
    Resource* viewport;
    ViewportData* data;
    int priority;
    float left, top, width, height;
};

std::vector<Registration> registrations;
int deleted = 0;

// Records what the render system is handed at registration time, and gives
// the viewport its renderer object as the render system does.
void record_add(Resource* viewport, ViewportData* data) {
    registrations.push_back(
        {viewport, data, data->priority, data->left, data->top, data->width, data->height});
    data->objects.append(RES_VIEW_LIST_SLOT, new ViewObject);
}

void record_delete(DualListNode* object) {
    ++deleted;
    delete object;
}

class CreateViewport : public SimpleTypeTest {
protected:
    void SetUp() override {
        SimpleTypeTest::SetUp();
        registrations.clear();
        deleted = 0;
        res_services.addViewport = record_add;
        res_services.deleteView = record_delete;
    }
};

TEST_F(CreateViewport, LoadedWithItsValuesBeforeItRegisters) {
    // The parent is looked up among the viewports.
    Resource* parent = described(UC_VIEWPORT, "");
    Resource* record = res_create_viewport(parent->id, 3, 0.25f, 0.5f, 0.5f, 0.25f);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, UC_VIEWPORT);
    EXPECT_EQ(record->flags, 0u);
    EXPECT_STREQ(record->alias, "_viewport");
    EXPECT_TRUE(res_is_runtime_id(record->id));
    EXPECT_EQ(record->parentRecord(), parent);
    EXPECT_TRUE(record->isLoaded());
    EXPECT_EQ(record->detail, 1.0f);
    ASSERT_EQ(registrations.size(), 1u);
    const Registration& seen = registrations[0];
    EXPECT_EQ(seen.viewport, record);
    EXPECT_EQ(seen.data, &static_cast<ViewportResource*>(record)->data);
    EXPECT_EQ(seen.priority, 3);
    EXPECT_EQ(seen.left, 0.25f);
    EXPECT_EQ(seen.top, 0.5f);
    EXPECT_EQ(seen.width, 0.5f);
    EXPECT_EQ(seen.height, 0.25f);
    // An acquire finds it loaded: no second registration, values kept.
    auto* data = static_cast<ViewportData*>(record->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    ASSERT_EQ(data, seen.data);
    EXPECT_EQ(data->priority, 3);
    EXPECT_EQ(registrations.size(), 1u);
    // Deleting it deletes the renderer's object made for it.
    delete record;
    EXPECT_EQ(deleted, 1);
}

TEST_F(CreateViewport, AnUnknownParentIdPlacesItAtTheTop) {
    Resource* record = res_create_viewport(0x00010077, 0, 0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->parentRecord(), res_engine.root());
    EXPECT_EQ(registrations.size(), 1u);
}

} // namespace
