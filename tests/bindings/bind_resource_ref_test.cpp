// The ResourceRef natives, through the steps of scripts/Refs.java on the
// records of the test package.
#include "bindings/bind_conventions.h"
#include "bindings/bind_resource_ref.h"
#include "resources/GameInstanceData.h"
#include "resources/ResourceEngine.h"
#include "resources/res_create.h"
#include "resources/res_types.h"
#include "script/runtime/Instance.h"
#include "tests/bindings/WorldBindingsTest.h"
#include "tests/support/FileText.h"
#include "world/world_object.h"

#include "platform/sys_memory.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

class ResourceRefNatives : public BindingsTest {
public:
    Instance* held() {
        Variable* field = machine->findClass("Refs")->getStatic("held");
        return field != nullptr ? field->getInstance() : nullptr;
    }
    Resource* record(int index) {
        return res_engine.getById(res_engine.idInPackage("system.rpk", index), 0);
    }
    Answer make(std::uint32_t id) {
        return callOn("Refs", "make", {intValue(static_cast<int>(id))});
    }
};

// A new object holds a fresh empty handle; deleteNative unlinks and frees
// it, its token goes and "ptr" is 0.
TEST_F(ResourceRefNatives, NewNativeMakesAHandleAndDeleteNativeFreesIt) {
    Resource* target = record(6);
    ASSERT_NE(target, nullptr);
    const int before = target->references.count();
    make(target->id);
    const int pointer = vm_get_int_field_at(held(), 0);
    ResourceRef* handle = bind_handle_of(held());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->target(), target);
    EXPECT_EQ(target->references.count(), before + 1);

    callOn("Refs", "release");
    EXPECT_EQ(vm_get_int_field_at(held(), 0), 0);
    EXPECT_EQ(sys_token_get(pointer, TOKEN_RESOURCE), nullptr);
    EXPECT_EQ(target->references.count(), before);
    // A second deleteNative finds nothing to free.
    callOn("Refs", "release");
    EXPECT_EQ(target->references.count(), before);
}

TEST_F(ResourceRefNatives, IdAfterDeleteNativeEndsTheProgram) {
    make(record(6)->id);
    callOn("Refs", "release");
    std::remove("error.log");
    EXPECT_EXIT(callOn("Refs", "id"), testing::ExitedWithCode(255), "System: !Mighty ERROR");
    EXPECT_EQ(read_text("error.log"), "!Mighty ERROR\r\n");
}

// Handles the collector finds unreachable go with their objects: the
// target's reference list is back to its length.
TEST_F(ResourceRefNatives, CollectedHandlesLeaveTheirTargetsList) {
    Resource* target = record(6);
    const int before = target->references.count();
    callOn("Refs", "churn", {intValue(static_cast<int>(target->id)), intValue(1000)});
    EXPECT_EQ(target->references.count(), before + 1000);
    callOn("Refs", "collect");
    EXPECT_EQ(target->references.count(), before);
}

// The natives on records of the package and on objects the world makes.
class ResourceRefWorld : public WorldBindingsTest {
public:
    Instance* held() { return machine->findClass("Refs")->getStatic("held")->getInstance(); }
    Resource* heldTarget() { return bind_handle_of(held())->getResource(); }
    Answer make(std::uint32_t id) {
        return callOn("Refs", "make", {intValue(static_cast<int>(id))});
    }
    // A new Target object under the parent.
    Resource* object(std::uint32_t parent) {
        create(static_cast<int>(parent));
        return objectOf("made");
    }
    // The world's Config object, a scripts/Config.java with the setting.
    void precache(int value) {
        ResourceRef parent;
        parent.set(parentId);
        ResourceRef type;
        type.set(machine->lookupClass(nullptr, "Config")->resourceId);
        world_game.config.bind(res_create_game_instance(parent, type, "", "Config"));
        vm_set_int_field(world_acquire_object(world_game.config)->scriptObject, "ground_precache",
                         value);
    }
    void TearDown() override {
        world_game.config.release();
        WorldBindingsTest::TearDown();
    }
};

// set(id) and set(other) rebind the handle (an other that only carries an
// id is looked up, a null one empties it); getParentID resolves.
TEST_F(ResourceRefWorld, SetRebindsAndGetParentIdResolves) {
    Resource* system = res_engine.getById(res_engine.idInPackage("system.rpk", 6), 0);
    ASSERT_NE(system, nullptr);
    make(system->id);
    EXPECT_EQ(callOn("Refs", "id").integer, static_cast<int>(system->id));
    EXPECT_EQ(callOn("Refs", "parentId").integer, static_cast<int>(system->parentRecord()->id));

    callOn("Refs", "makeOther");
    Instance* other = machine->findClass("Refs")->getStatic("other")->getInstance();
    bind_handle_of(other)->setId(parentId);
    callOn("Refs", "setFromOther");
    EXPECT_EQ(heldTarget(), res_engine.getById(parentId, 0));
    callOn("Refs", "setFrom", {intValue(0)});
    EXPECT_EQ(callOn("Refs", "id").integer, 0);
    EXPECT_EQ(callOn("Refs", "parentId").integer, 0);
    callOn("Refs", "setId", {intValue(static_cast<int>(system->id))});
    EXPECT_EQ(heldTarget(), system);
}

// A game type child comes as a GameRef, any other child as a ResourceRef;
// past the last child there is null.
TEST_F(ResourceRefWorld, ChildrenComeAsGameRefsOfTypesAndResourceRefsOfTheRest) {
    Resource* parent = object(parentId);
    ResourceRef under;
    under.bind(parent);
    // A real game type record, not the package's stand-in.
    vmrun_game_types_remove();
    Resource* type = res_create_game_type(under, nullptr, "kind");
    vmrun_game_types_install();
    Resource* child = object(parent->id);
    ASSERT_NE(type, nullptr);
    ASSERT_NE(child, nullptr);
    make(parent->id);
    Answer first = callOn("Refs", "firstChild");
    ASSERT_NE(first.object, nullptr);
    EXPECT_STREQ(first.object->getClassName(), "LGameRef;");
    EXPECT_EQ(bind_handle_of(first.object)->getResource(), type);
    Answer second = callOn("Refs", "nextOf", {objectValue(first.object, "LResourceRef;")});
    ASSERT_NE(second.object, nullptr);
    EXPECT_STREQ(second.object->getClassName(), "LResourceRef;");
    EXPECT_EQ(bind_handle_of(second.object)->getResource(), child);
    const int references = child->references.count();
    EXPECT_EQ(callOn("Refs", "nextOf", {objectValue(second.object, "LResourceRef;")}).object,
              nullptr);
    EXPECT_EQ(child->references.count(), references);
    make(child->id);
    EXPECT_EQ(callOn("Refs", "firstChild").object, nullptr);
}

// With "ground_precache" above 0 the loaded object loads its children with
// it; with 0 it does not.
TEST_F(ResourceRefWorld, LoadMarksRecursiveLoadingOnlyWithGroundPrecache) {
    for (int value : {1, 0}) {
        SCOPED_TRACE(value);
        precache(value);
        Resource* target = object(parentId);
        make(target->id);
        callOn("Refs", "load");
        EXPECT_EQ((target->flags & RIF_LOADRECURSIVE) != 0, value == 1);
        EXPECT_TRUE(target->isLoaded());
        world_game.config.release();
    }
}

// A game object goes through the world's unload queue; another record
// unloads at once.
TEST_F(ResourceRefWorld, UnloadQueuesGameObjectsAndUnloadsTheRestAtOnce) {
    Resource* target = object(parentId);
    make(target->id);
    const int queued = world_game.unloadCount;
    callOn("Refs", "unload");
    EXPECT_EQ(world_game.unloadCount, queued + 1);
    EXPECT_TRUE(target->isLoaded());

    ResourceRef parent;
    parent.set(parentId);
    ResourceRef mesh;
    mesh.bind(res_create_mesh(parent, nullptr));
    mesh.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(mesh.getResource()->isLoaded());
    make(mesh.id());
    callOn("Refs", "unload");
    EXPECT_FALSE(mesh.getResource()->isLoaded());
}

// A run-time texture described by the file name, also for a file that is
// not there: the text, padded with zeros to the name's length + 29 bytes.
TEST_F(ResourceRefWorld, MakeTextureDescribesTheFileExactly) {
    make(0);
    callOn("Refs", "makeTexture",
           {objectValue(callOn("Games", "ref", {intValue(static_cast<int>(parentId))}).object,
                        "LResourceRef;"),
            stringValue("missing.tga")});
    Resource* texture = heldTarget();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->type, static_cast<std::uint32_t>(UC_TEXTURE));
    EXPECT_EQ(texture->parentRecord()->id, parentId);
    const std::string text = "sourcefile missing.tga\r\nflags 0\r\n";
    ASSERT_EQ(texture->dataLength, std::strlen("missing.tga") + 29);
    std::string bytes(reinterpret_cast<const char*>(texture->dataOffset), texture->dataLength);
    EXPECT_EQ(bytes, text + std::string(texture->dataLength - text.size(), '\0'));
    char* block = nullptr;
    EXPECT_EQ(bind_texture_description("missing.tga", 0, &block),
              static_cast<int>(texture->dataLength));
    EXPECT_EQ(std::memcmp(block, bytes.data(), bytes.size()), 0);
    sys_free(block);
}

} // namespace

namespace {

// One call of a handle native, as NoHandle's step makes it, and what it
// gives without a handle: the fatal text, else its result (void steps 0,
// object steps null).
struct NoHandleRow {
    const char* step;
    const char* fatal;
    float result;
};

const NoHandleRow kNoHandle[] = {
    {"refSetId", nullptr, 0.0f},
    {"refSetRef", nullptr, 0.0f},
    {"refLoad", "Mighty ERROR", 0.0f},
    {"refUnload", "Mighty ERROR", 0.0f},
    {"refDestroy", nullptr, 0.0f},
    {"refId", "Mighty ERROR", 0.0f},
    {"refParentId", "Mighty ERROR", 0.0f},
    {"refFirstChild", nullptr, 0.0f},
    {"refNextChild", nullptr, 0.0f},
    {"refMakeTexture", nullptr, 0.0f},
    {"refCache", "Mighty ERROR", 0.0f},
    {"gameCreate", "Mighty ERROR", 0.0f},
    {"gameSetWater", nullptr, 0.0f},
    {"gameGetFlags", nullptr, 0.0f},
    {"gameSetFlags", nullptr, 0.0f},
    {"gameClearFlags", nullptr, 0.0f},
    {"gamePos", "Mighty ERROR", 0.0f},
    {"gameOri", "Mighty ERROR", 0.0f},
    {"gameVel", "Mighty ERROR", 0.0f},
    {"gameInfo", "Mighty ERROR", 0.0f},
    {"gameQueueEvent", "Mighty ERROR", 0.0f},
    {"gameSetParent", "Mighty ERROR", 0.0f},
    {"gameSetPos", "Mighty ERROR", 0.0f},
    {"gameSetMatrix", "Mighty ERROR", 0.0f},
    {"gameIsScripted", nullptr, 0.0f},
    {"gameScriptInstance", nullptr, 0.0f},
    {"gameActiveCollision", "Mighty ERROR", 0.0f},
    {"typeRemNotification", "Mighty ERROR", 0.0f},
    {"typeAddNotification", "Mighty ERROR", 0.0f},
    {"typeAddNotificationMethod", "Mighty ERROR", 0.0f},
    {"typeAddTimer", "Mighty ERROR", 0.0f},
    {"typeRemoveAllTimers", "Mighty ERROR", 0.0f},
    {"typeSetEventMask", nullptr, 0.0f},
    {"typeClearEventMask", nullptr, 0.0f},
    {"typeRegisterCallback", nullptr, 0.0f},
    {"typeUnregisterCallback", nullptr, 0.0f},
    {"typeCreateNativeInstance", "Mighty ERROR", 0.0f},
    {"renderCreate", "Mighty ERROR", 0.0f},
    {"renderBoneId", "Mighty ERROR", 0.0f},
    {"renderSetBone", "Mighty ERROR", 0.0f},
    {"renderSetMatrix", "Mighty ERROR", 0.0f},
    {"renderMakeTexture", nullptr, 0.0f},
    {"renderChangeTexture", nullptr, 0.0f},
    {"renderDuplicate", nullptr, 0.0f},
    {"renderSetColor", "Mighty ERROR", 0.0f},
    {"renderAddAnimation", "Mighty ERROR", 0.0f},
    {"cameraCreate", nullptr, 0.0f},
    {"cameraDestroy", "Mighty ERROR", 0.0f},
    {"cameraLoadDetail", nullptr, 0.0f},
    {"sfxPlay", "Mighty ERROR", 0.0f},
    {"sfxPlayWith", "Mighty ERROR", 0.0f},
    {"sfxStop", "Mighty ERROR", 0.0f},
    {"viewportCreate", "Mighty ERROR", 0.0f},
    {"viewportDestroy", "Mighty ERROR", 0.0f},
    {"viewportActivate", nullptr, 0.0f},
    {"viewportDeactivate", nullptr, 0.0f},
    {"viewportAspect", nullptr, 1.0f},
    {"viewportWidth", nullptr, 0.0f},
    {"viewportHeight", nullptr, 0.0f},
    {"viewportUnproject", nullptr, 0.0f},
    {"textCreate", nullptr, 0.0f},
    {"textColor", nullptr, 0.0f},
    {"textAlign", nullptr, 0.0f},
    {"textUpdate", nullptr, 0.0f},
    {"textWidth", nullptr, 0.0f},
    {"cursorPicked", "Mighty Mouse ERROR", 0.0f},
    {"cursorPos", "Mighty Mouse ERROR 2", 0.0f},
};

class NoHandleTest : public BindingsTest {
public:
    void SetUp() override {
        BindingsTest::SetUp();
        callOn("NoHandle", "make");
        for (const char* name : kHolders) {
            bind_delete_handle(bind_handle_of(holder(name)));
        }
    }
    Instance* holder(const char* name) {
        return machine->findClass("NoHandle")->getStatic(name)->getInstance();
    }
    void point(int pointer) {
        for (const char* name : kHolders) {
            vm_set_int_field_at(holder(name), 0, pointer);
        }
    }
    static constexpr const char* kHolders[] = {"r", "g", "t", "rr", "c", "s", "v"};
};

// Without a handle ("ptr" 0, stale, forged or of another kind) every native
// gives its own result: the fatal error, or nothing, 0, null or 1.0; none
// touches what "ptr" holds.
TEST_F(NoHandleTest, EveryHandleNativeWithoutAHandle) {
    const char kText[] = "not a handle";
    ResourceRef gone;
    const int stale = sys_token_of(&gone, TOKEN_RESOURCE);
    sys_token_drop(&gone);
    const int pointers[] = {0, stale, 0x7ABC1234, sys_token_of(kText, TOKEN_TEXT)};
    int fatalRow = 0;
    for (const NoHandleRow& row : kNoHandle) {
        SCOPED_TRACE(row.step);
        if (row.fatal != nullptr) {
            // One death each, the pointer kinds taken in turn.
            point(pointers[fatalRow++ % 4]);
            std::remove("error.log");
            EXPECT_EXIT(callOn("NoHandle", row.step), testing::ExitedWithCode(255),
                        std::string("System: !") + row.fatal);
            continue;
        }
        for (int pointer : pointers) {
            SCOPED_TRACE(pointer);
            point(pointer);
            Answer answer = callOn("NoHandle", row.step);
            EXPECT_EQ(answer.object, nullptr);
            if (row.result != 0.0f) {
                EXPECT_EQ(answer.real, row.result);
            } else {
                EXPECT_EQ(answer.integer, 0);
            }
            for (const char* name : kHolders) {
                EXPECT_EQ(vm_get_int_field_at(holder(name), 0), pointer) << name;
            }
        }
    }
    sys_token_drop(kText);
}

} // namespace
