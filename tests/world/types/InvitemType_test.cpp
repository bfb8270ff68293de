// Inventory items: the label, the hook and the item it holds, the commands
// and queries, and what goes with an item.
#include "resources/RefNode.h"
#include "resources/RenderInstanceData.h"
#include "tests/world/types/ButtonTest.h"
#include "world/types/InvitemType.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Places inventory items from descriptor text and checks the instance record against the resources
// that hang under the item: body, look, label and hook. item() writes the text to a file, makes
// the type from it and spawns a named instance, whose record the tests then fetch. crateIn() needs
// that record, because it hangs a crate under the record's hook, which is what makes the crate the
// held item. Commands and queries then go in through the world, while the last test calls the
// type's destroyInstance itself and follows the delete queue.
class Invitem : public ButtonTest {
public:
    void SetUp() override {
        ButtonTest::SetUp();
        // The hook's type is a script class.
        scripts();
    }
    // An item type read from a descriptor file.
    InvitemType* itemType(const std::string& text) {
        // The stream is a temporary that ends with this statement, so the text is flushed and
        // closed before the type opens the file. Each call overwrites the text of the one before.
        std::ofstream("props/item.cfg") << text;
        return madeType<InvitemType>(world_make_invitem_type, "props\\item.cfg");
    }
    Resource* item(const char* alias, const std::string& text = kPanelButton) {
        type = itemType(text);
        return named(holderOf(type), alias, nullptr, "1,2,3,0,0,0");
    }
    // A crate (the "crate" type, entry 20) named alias under the hook.
    Resource* crateIn(InvitemInstance* record, const char* alias) {
        typeOfEntry(20);
        return named(entry(packageId(20)), alias, record->hook.getResource());
    }

    InvitemType* type = nullptr;
};

TEST_F(Invitem, TheLabelShowsTheItemsNameInItsOwnBuffer) {
    Resource* object = item("medkit");
    auto* record = recordOf<InvitemInstance>(object);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->label, "medkit");
    EXPECT_EQ(data(object).eventMask, WORLD_BUTTON_EVENT_MASK);
    EXPECT_EQ(record->status, 1);
    ASSERT_NE(bodyOf(record->physics), nullptr);
    EXPECT_EQ(record->labelInstance.getResource(), child_named(object, "r_text"));
    RenderInstanceData* label = RenderRef::acquireData(record->labelInstance);
    ASSERT_NE(label, nullptr);
    // This compares addresses, not characters: the label draws straight from the buffer inside the
    // item's record. A change to that buffer shows at once, and the label must be pointed
    // elsewhere before the record goes.
    EXPECT_EQ(label->text, record->label);
    EXPECT_EQ(label->textColour, 0xFF00FF00u);
    EXPECT_EQ(label->textFlags, 2u);
    EXPECT_NE(label->flags & 2u, 0u);
    EXPECT_EQ(label->renderType.id(), res_engine.idInPackage("frontend.rpk", 35));
    EXPECT_EQ(record->textType.id(), res_engine.idInPackage("frontend.rpk", 35));
    EXPECT_EQ(children_named(object, "r_object"), 1);
}

TEST_F(Invitem, TheHookIsItsOwnWorldTreeRoot) {
    Resource* object = item("slot");
    auto* record = recordOf<InvitemInstance>(object);
    Resource* hook = record->hook.getResource();
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(hook, child_named(object, "hook"));
    EXPECT_EQ(data(hook).gameType.id(), res_engine.idInPackage("system.rpk", 49));
    EXPECT_NE(hook->flags & RIF_WORLDTREEROOT, 0u);
    EXPECT_NE(hook->flags & RIF_WORLDTREELEAF, 0u);
    // The root found from the hook is the hook itself, not the item above it.
    EXPECT_EQ(record->hook.getWorldTreeRoot(nullptr), hook->id);
}

// Without a body there is no label; the look and the hook are there.
TEST_F(Invitem, AnItemWithoutABodyHasNoLabel) {
    Resource* object = item("bare", "render 30 0 0 0.1 0 0 0\n");
    auto* record = recordOf<InvitemInstance>(object);
    EXPECT_EQ(record->physics.id(), 0u);
    EXPECT_EQ(record->labelInstance.id(), 0u);
    EXPECT_EQ(child_named(object, "r_text"), nullptr);
    EXPECT_EQ(children_named(object, "r_object"), 1);
    EXPECT_NE(record->hook.getResource(), nullptr);
}

TEST_F(Invitem, GetInfoAnswersTheHeldItemAndTheHook) {
    Resource* object = item("slot");
    auto* record = recordOf<InvitemInstance>(object);
    ResourceRef handle;
    handle.bind(object);
    ResourceRef out;
    // The handle starts out naming the item, so an emptied handle can be told from one that the
    // query left alone.
    out.bind(object);
    // An empty hook: 0, and the out handle emptied.
    EXPECT_EQ(infoInto(object, 37, out), 0);
    EXPECT_EQ(out.id(), 0u);
    Resource* crate = crateIn(record, "crate");
    ASSERT_NE(crate, nullptr);
    // The answer is a signed integer, so it is cast back before it is compared with an unsigned
    // id.
    EXPECT_EQ(static_cast<uint32_t>(infoInto(object, 37, out)), crate->id);
    EXPECT_EQ(out.getResource(), crate);
    EXPECT_EQ(static_cast<uint32_t>(infoInto(object, 38, out)), record->hook.id());
    EXPECT_EQ(out.getResource(), record->hook.getResource());
    EXPECT_EQ(static_cast<uint32_t>(infoInto(object, 6, out)), packageId(1));
    EXPECT_EQ(static_cast<uint32_t>(infoInto(object, 1, out)), record->physics.id());
    EXPECT_EQ(static_cast<uint32_t>(infoInto(object, 23, out)), record->render.id());
    // Query 7 tells kinds apart: an item gives 11, where the generic objects in the tests below
    // give 1 or 8.
    EXPECT_EQ(world_game.getInfo(handle, 7, 0), 11);
    EXPECT_EQ(world_game.getInfo(handle, 2, 0), 0);
}

// "refresh" shows the held item's name (its first 31 characters) at once,
// the item's own again once the hook is empty.
TEST_F(Invitem, RefreshShowsTheHeldItemsNameOrTheItemsOwn) {
    Resource* object = item("slot");
    auto* record = recordOf<InvitemInstance>(object);
    RenderInstanceData* label = RenderRef::acquireData(record->labelInstance);
    ASSERT_NE(label, nullptr);
    // Forty characters are more than the label takes, so comparing with the first 31 shows the
    // cut.
    std::string longName(40, 'w');
    Resource* crate = crateIn(record, longName.c_str());
    command(object, "refresh");
    EXPECT_EQ(std::string(label->text), longName.substr(0, 31));
    // A status command must not put the item's own name back while something hangs on the hook.
    command(object, "status 2");
    EXPECT_EQ(std::string(label->text), longName.substr(0, 31));
    ResourceRef going;
    going.bind(crate);
    // Queueing alone leaves the crate in place. Only after the flush does its handle read null,
    // and the refresh below depends on the hook being empty by then.
    world_game.queueDestroy(going);
    world_game.flushQueues();
    ASSERT_EQ(going.getResource(), nullptr);
    // The command word is matched without regard to case.
    command(object, "REFRESH");
    EXPECT_STREQ(label->text, "slot");
}

TEST_F(Invitem, GuiEventsNeverMoveAnItem) {
    Resource* object = item("slot");
    auto* record = recordOf<InvitemInstance>(object);
    RigidBody* body = bodyOf(record->physics);
    ASSERT_NE(body, nullptr);
    // A copy, not a reference, so it keeps the starting place whatever the events do to the body.
    Vector3 start = body->state().position;
    for (const char* event : {"1 0", "2 0", "11 0 1 2 3"}) {
        gui(object, event);
    }
    command(object, "status 2");
    EXPECT_EQ(body->state().position.z, start.z);
    // The status is still 1 although "status 2" was sent just before.
    EXPECT_EQ(record->status, 1);
}

// The label may have been moved under another object: it goes with the
// item all the same and never reads the freed record meanwhile.
TEST_F(Invitem, DestroyingAnItemTakesItsLabelWhereverItIs) {
    Resource* object = item("slot");
    auto* record = recordOf<InvitemInstance>(object);
    Resource* crate = crateIn(record, "crate");
    ResourceRef elsewhere;
    elsewhere.bind(owner);
    // From here on the label is no child of the item, so a search among the item's children would
    // miss it.
    ASSERT_EQ(record->labelInstance.setParent(elsewhere), 1);
    ResourceRef label;
    // The test needs handles and pointers of its own, taken now, because the record and the
    // references in it end with destroyInstance.
    label.assign(record->labelInstance);
    RenderInstanceData* text = RenderRef::acquireData(label);
    ASSERT_NE(text, nullptr);
    std::vector<Resource*> going = {record->physics.getResource(), record->render.getResource(),
                                    label.getResource(), record->hook.getResource()};
    EXPECT_EQ(type->destroyInstance(record, 0), 1);
    // destroyInstance was called directly, so the resource still points at the freed record until
    // this line clears it.
    data(object).nativeInstance = nullptr;
    ASSERT_NE(text->text, nullptr);
    // The label outlives the record until the flush. Its text is now an empty string in place of
    // the record's buffer, so drawing it in between reads valid memory.
    EXPECT_EQ(text->text[0], 0);
    // All four instances must be waiting in the queue. They still exist at this point, which is
    // why their pointers can be compared.
    for (Resource* instance : going) {
        bool queued = false;
        for (T_ListNode* node = world_game.deleteQueue.first(); node != nullptr;
             node = node->next()) {
            queued = queued || static_cast<RefNode*>(node)->ref.getResource() == instance;
        }
        EXPECT_TRUE(queued);
    }
    ResourceRef held;
    held.bind(crate);
    world_game.flushQueues();
    EXPECT_EQ(label.getResource(), nullptr);
    // The crate was not among the instances looked for above; it goes with the hook it hangs
    // under.
    EXPECT_EQ(held.getResource(), nullptr);
}

} // namespace
