/*
 * Checks that a render instance takes its settings from an object type, gets a bone for each id it
 * is given, and returns what it holds on a forced unload. The fixture replaces the renderer's
 * skeleton and pose entries with ones that count up on creation and down on deletion in the shared
 * `made`, so zero means all was given back. One test follows values into the new record; the other
 * loads an instance with animations, targets, views and buffers before unloading it.
 */
#include "platform/sys_memory.h"
#include "resources/ObjectTypeResource.h"
#include "resources/PhysicsInstanceResource.h"
#include "resources/RenderInstanceResource.h"
#include "resources/ResourceStatistics.h"
#include "resources/res_create.h"
#include "tests/resources/TypeTestEngine.h"

#include <fstream>

namespace {

// Counts of the renderer records the instance makes and gives back.
struct Made {
    // Running balances and not totals, so a record deleted twice would show as a negative number.
    // No entry here creates views; the test adds those itself.
    int instances = 0;
    int poses = 0;
    int views = 0;
    // Gives the skeleton instance and the poses separate addresses. The poses share one, so only
    // the count tells how many there are.
    char fake[4] = {};
};
Made made;

class CreateRenderInstance : public TypeTest {
protected:
    void SetUp() override {
        TypeTest::SetUp();
        made = Made();
        // The entries are plain function pointers, so these lambdas cannot capture; they reach the
        // counts because `made` is a global.
        res_services.createSkeletonInstance = [](Skeleton*) {
            ++made.instances;
            return reinterpret_cast<SkeletonInstance*>(&made.fake[0]);
        };
        res_services.createRestPose = [](Skeleton*) {
            ++made.poses;
            return reinterpret_cast<Pose*>(&made.fake[1]);
        };
        res_services.deleteSkeletonInstance = [](SkeletonInstance*) { --made.instances; };
        res_services.deletePose = [](Pose*) { --made.poses; };
        // Really deletes its argument, so a view handed to an instance has to come from `new`.
        res_services.deleteView = [](DualListNode* view) {
            --made.views;
            delete view;
        };
    }
};

TEST_F(CreateRenderInstance, BonesAttachedAtIdentityAndTheBoundFromThePhysicsInstance) {
    int before = res_statistics.liveRenderInstances;
    StandInBody body;
    body.position = {1.0f, 2.0f, 3.0f};
    body.radius = 2.5f;
    Resource* holder = make(UC_IGAME, 0x00010001, nullptr, RIF_INSTANCE);
    ResourceRef parent;
    parent.bind(holder);
    Resource* physics = res_create_physics_instance(parent, 0, &body, nullptr);
    // Written before the type is loaded, because the type's description names this file.
    std::ofstream("figure.skeleton") << "Root\r\n";
    Resource* type = loaded(UC_TROBJECT, 0x00010020,
                            "lod_bias 0.25\r\nlod_amp 3\r\nskeleton figure.skeleton\r\n");
    ResourceRef typeHandle;
    typeHandle.bind(type);
    // Covers an id with a record, one without and zero. All three get a bone that keeps its id, so
    // an id that does not resolve is no reason to skip it.
    const uint32_t ids[3] = {physics->id, 0x00010077, 0};
    Resource* record = res_create_render_instance(parent, typeHandle, nullptr, 3, ids);
    ASSERT_NE(record, nullptr);
    auto* instance = static_cast<RenderInstanceResource*>(record);
    RenderInstanceData& data = instance->data;
    EXPECT_STREQ(record->alias, "_renderinst");
    EXPECT_EQ(record->flags & (RIF_INSTANCE | RIF_UNREPRODUCABLE),
              RIF_INSTANCE | RIF_UNREPRODUCABLE);
    EXPECT_TRUE(record->isLoaded());
    EXPECT_EQ(record->detail, 1.0f);
    EXPECT_EQ(res_statistics.liveRenderInstances, before + 1);
    EXPECT_EQ(data.kind, RES_KIND_OBJECT);
    EXPECT_EQ(data.lodBias, 0.25f);
    EXPECT_EQ(data.lodAmp, 3.0f);
    // Bone names are built from the position in the id list, in two digits.
    const char* names[3] = {"bone00", "bone01", "bone02"};
    for (int i = 0; i < 3; ++i) {
        RenderBone* bone = data.findBoneByName(names[i]);
        ASSERT_NE(bone, nullptr) << names[i];
        EXPECT_EQ(bone->attached.id(), ids[i]);
        EXPECT_NE(bone->flags & RES_BONE_PLAIN, 0u);
        EXPECT_EQ(bone->local.m[3][0], 0.0f);
        EXPECT_TRUE(bone->isLinked(1));
    }
    // Centre and radius are those of the body, reached through the physics instance attached to
    // the first bone.
    EXPECT_EQ(instance->bound.mode, BOUND_SPHERE);
    EXPECT_EQ(instance->bound.center.z, 3.0f);
    EXPECT_EQ(instance->bound.extent.x, 2.5f);
    // Listed by the physics instance, so its update queues this one's.
    EXPECT_NE(record->flags & RIF_REGISTEREDUPDATE, 0u);
    EXPECT_FALSE(static_cast<PhysicsInstanceResource*>(physics)->data.dependents.isEmpty());
    // Deletes the render and the physics instance together, as both were created under the holder.
    delete holder;
    EXPECT_EQ(res_statistics.liveRenderInstances, before);
}

TEST_F(CreateRenderInstance, AForcedUnloadGivesEverythingBack) {
    int before = res_statistics.liveRenderInstances;
    std::ofstream("figure.skeleton") << "Root\r\n";
    Resource* type = loaded(UC_TROBJECT, 0x00010020, "mesh 5\r\nskeleton figure.skeleton\r\n");
    Resource* animation = make(UC_ANIMATION, 0x00010030);
    ResourceRef parent;
    ResourceRef typeHandle;
    typeHandle.bind(type);
    const uint32_t ids[1] = {0};
    auto* record = static_cast<RenderInstanceResource*>(
        res_create_render_instance(parent, typeHandle, "figure", 1, ids));
    ASSERT_NE(record, nullptr);
    RenderInstanceData& data = record->data;
    // The skeleton objects are made on demand: creating the record alone does not count, and this
    // call makes one skeleton instance and two poses.
    EXPECT_EQ(data.prepareSkeleton(), 1);
    EXPECT_EQ(made.instances, 1);
    EXPECT_EQ(made.poses, 2);
    ResourceRef animationHandle;
    animationHandle.bind(animation);
    data.addAnimation(animationHandle);
    // The instance serves as its own target, which also puts a handle to the record into the list
    // that the unload must empty.
    ResourceRef self;
    self.bind(record);
    data.addIkTarget(0, self, 0x8000);
    data.text = static_cast<char*>(sys_alloc(16));
    // The flag makes the text the instance's to free, so the buffer comes from `sys_alloc` and not
    // from `new`.
    data.flags |= RES_RINST_OWNS_TEXT;
    data.views.appendSlot0(new DualListNode());
    // Counted by hand to match the decrement in the `deleteView` entry.
    ++made.views;
    data.setParticleEmitter(8, 4.0f, 4.0f, 0, 0);
    data.skeletonMap = new SkeletonMapEntry[1];
    data.skeletonMapCount = 1;

    // Records made at run time stay loaded when the budget asks.
    EXPECT_EQ(record->unload(0), 1);
    EXPECT_TRUE(record->isLoaded());
    EXPECT_EQ(record->unload(1), 0);
    EXPECT_FALSE(record->isLoaded());
    EXPECT_EQ(res_statistics.liveRenderInstances, before);
    // The handles must be emptied too, not just the buffers: a type handle left bound would keep
    // its hold on the type.
    EXPECT_EQ(data.renderType.id(), 0u);
    EXPECT_EQ(data.firstBone(), nullptr);
    EXPECT_TRUE(data.ikTargets.isEmpty());
    EXPECT_TRUE(data.animations.isEmpty());
    EXPECT_EQ(data.text, nullptr);
    EXPECT_EQ(data.skeletonInstance, nullptr);
    EXPECT_EQ(made.instances, 0);
    EXPECT_EQ(made.poses, 0);
    EXPECT_EQ(made.views, 0);
    EXPECT_EQ(data.emitter, nullptr);
    ASSERT_NE(res_stand_ins.last("deleteEmitter"), nullptr);
    EXPECT_EQ(data.skeletonMap, nullptr);
    EXPECT_EQ(data.self.ref.id(), 0u);
    // The instance held the skeleton as well: the type's unload frees it now.
    EXPECT_EQ(res_stand_ins.count("deleteSkeleton"), 0);
    type->unload(1);
    EXPECT_EQ(res_stand_ins.count("deleteSkeleton"), 1);
}

} // namespace
