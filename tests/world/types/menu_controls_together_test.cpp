// Buttons and inventory items together on real physics with the render
// instances of the loaded type packages: the cursor's ray finds a panel
// button where its face is, a click moves the face, and an item shows the
// crate its hook holds.
#include "resources/RenderInstanceData.h"
#include "tests/world/types/ButtonTest.h"
#include "world/types/InvitemType.h"

#include <fstream>
#include <string>

namespace {

class MenuControls : public ButtonTest {
public:
    void SetUp() override {
        ButtonTest::SetUp();
        // The hook's type is a script class.
        scripts();
    }
    // The distance from the ray's start to the nearest face below the
    // test's owner object, along -z from 5 m in front of the origin; -1 for
    // no hit.
    float distanceToFace() {
        Vector3 start = {0.0f, 0.0f, 5.0f};
        Vector3 end = {0.0f, 0.0f, -5.0f};
        ResourceRef root;
        root.bind(owner);
        float fraction = 0.0f;
        if (phys_world->rayCast(start, end, root, &fraction) == 0) {
            return -1.0f;
        }
        // The fraction is measured from the end.
        return 10.0f * (1.0f - fraction);
    }
};

TEST_F(MenuControls, TheRayFindsTheButtonsFaceWhereClicksPutIt) {
    Resource* button = named(holderOf(buttonType(kPanelButton)), "ok", owner);
    ASSERT_NE(recordOf<ButtonInstance>(button)->physics.getResource(), nullptr);
    EXPECT_NEAR(distanceToFace(), 4.9f, 1e-4f);
    gui(button, "1 0");
    gui(button, "1 0");
    EXPECT_NEAR(distanceToFace(), 5.1f, 1e-4f);
    gui(button, "2 0");
    EXPECT_NEAR(distanceToFace(), 5.0f, 1e-4f);
}

TEST_F(MenuControls, AnItemShowsTheCrateItsHookHolds) {
    std::ofstream("props/item.cfg") << kPanelButton;
    auto* type = madeType<InvitemType>(world_make_invitem_type, "props\\item.cfg");
    ResourceRef item;
    item.bind(named(holderOf(type), "slot", owner));
    auto* record = recordOf<InvitemInstance>(item.getResource());
    ASSERT_NE(record, nullptr);
    typeOfEntry(20);
    ResourceRef crate;
    crate.bind(named(entry(packageId(20)), "crate", record->hook.getResource()));
    ASSERT_NE(crate.getResource(), nullptr);

    EXPECT_EQ(static_cast<uint32_t>(world_game.getInfo(item, 37, 0)), crate.id());
    RenderInstanceData* label = RenderRef::acquireData(record->labelInstance);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->text, "slot");
    world_game.sendTextEvent(item, nullptr, 16, "refresh", nullptr);
    EXPECT_STREQ(label->text, "crate");
}

} // namespace
