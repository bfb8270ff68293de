// The animation update of a render instance, frame by frame, on a skeleton and
// a clip our writers made: weights cleared, the clip sampled into scratch
// poses and blended, an IK chain on the arm solved, the bones computed. The
// skinned vertices are held against an evaluation of the same files written
// here with glm alone (its own readers, slerp, mix and matrix products). The
// IK solver has no second implementation: the reference takes the three arm
// rotations the solver left and checks that the hand went to its target. A
// particle emitter on a particle mesh of the mesh writer advances in the same
// frames, its particles written into its own section of that mesh.

#include "render/AnimClip.h"
#include "render/IkChains.h"
#include "render/Mesh.h"
#include "render/MeshSection.h"
#include "render/MeshSubset.h"
#include "render/ParticleEmitter.h"
#include "render/Pose.h"
#include "render/Skeleton.h"
#include "render/SkeletonInstance.h"
#include "resources/res_mesh_file.h"
#include "tests/fixtures/glm_bridge.h"
#include "tests/fixtures/pose_oracle.h"
#include "tests/render/AnimationTest.h"
#include "tests/render/MeshTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

using namespace pose_oracle;

TEST_F(AnimationTest, FramesOfSampleBlendIkAndBonesMatchAGlmEvaluation) {
    std::string skeletonText = animation_fixture("twenty.skeleton");
    std::vector<std::uint8_t> clipBytes = fixture_bytes("three_keys.clip");
    Skeleton skeleton;
    ASSERT_EQ(skeleton.parse(skeletonText.data(), static_cast<int>(skeletonText.size())), 1);
    AnimClip clip;
    ASSERT_EQ(clip.parse(clipBytes.data(), static_cast<int>(clipBytes.size())), 1);
    const Vector3 offset{1.0f, 0.0f, 0.0f};
    ASSERT_EQ(skeleton.addIkChain("arm", "RightHand", 2, offset), 0);
    SkeletonInstance instance;
    ASSERT_EQ(instance.attachSkeleton(&skeleton), 1);
    Pose* pose = skeleton.createRestPose();
    Pose* scratch = skeleton.createRestPose();
    Pose* later = skeleton.createRestPose();

    std::vector<RefBone> bones = read_skeleton(skeletonText);
    RefClip refClip = read_clip(clipBytes);
    ASSERT_EQ(bones.size(), 20u);
    std::vector<glm::mat4> rest = worlds(bones, rest_of(bones));

    // The particle mesh as the mesh resource reads and builds it, and an
    // emitter of the effects' settings on its section.
    rnd_install_resource_services();
    std::string meshFile = read_text(std::string(VARNOK_FIXTURE_DIR) + "/meshes/point.msh");
    MeshFileResult parsed;
    ASSERT_EQ(res_parse_mesh_file(reinterpret_cast<const std::uint8_t*>(meshFile.data()),
                                  static_cast<std::uint32_t>(meshFile.size()), 0, &parsed),
              0);
    Mesh* mesh = parsed.mesh;
    ASSERT_EQ(mesh->sectionCount, 1u);
    CM_Build(mesh);
    ParticleEmitter emitter(12, 4.0f, 4.0f, 2, 0, 0.0f);
    emitter.gravity = {0.0f, 0.6f, 0.0f};
    emitter.damping = 0.95f;
    emitter.maxLife = 0.5f; // particles die within the frames
    int died = 0;

    const int frames = 30;
    float worst = 0.0f;
    for (int frame = 0; frame < frames; ++frame) {
        float time = std::fmod(static_cast<float>(frame) / frames * 1.3f, clip.duration());
        float next = std::fmod(time + 0.3f, clip.duration());
        pose->setWeights(0.0f);
        const ChannelMap* map = rnd_bind_clip(&skeleton, &clip);
        clip.sample(*scratch, map, 1.0f, time);
        pose->blend(*scratch);
        clip.sample(*later, map, 0.4f, next);
        pose->blend(*later);
        IkChains* chains = skeleton.buildIkChains();
        chains->clearTargets();
        float turn = static_cast<float>(frame) * 0.2f;
        Vector3 target{-6.0f + std::cos(turn), 14.0f + std::sin(turn), 1.0f};
        chains->setTarget(0, target);
        Vector3 before;
        instance.computeBones(*pose);
        instance.bones[19].world.transformPoint(offset, before);
        chains->solve(*pose, instance);
        instance.computeBones(*pose);

        // The reference: the same two samples and blends, the solver's arm.
        RefPose first = rest_of(bones);
        RefPose second = rest_of(bones);
        sample(refClip, bones, time, first);
        sample(refClip, bones, next, second);
        RefPose blended = first;
        for (std::size_t b = 0; b < bones.size(); ++b) {
            if (first.animated[b]) {
                blended.rotations[b] = glm::slerp(first.rotations[b], second.rotations[b], 0.4f);
                blended.positions[b] = glm::mix(first.positions[b], second.positions[b], 0.4f);
            }
        }
        for (int b = 17; b < 20; ++b) {
            blended.rotations[b] = to_glm(pose->bones[b].rotation);
        }
        std::vector<glm::mat4> world = worlds(bones, blended);

        // A strip of vertices along each bone, skinned rigidly to it.
        for (std::size_t b = 0; b < bones.size(); ++b) {
            for (float along : {0.0f, 0.5f, 1.0f}) {
                glm::vec4 local(along * 2.0f, 0.3f, -0.2f, 1.0f);
                glm::vec4 restPoint = rest[b] * local;
                glm::vec4 expected = world[b] * local;
                Vector3 ours;
                instance.bones[b].skinning.transformPoint(
                    Vector3{restPoint.x, restPoint.y, restPoint.z}, ours);
                float miss = glm::length(glm::vec3(ours.x, ours.y, ours.z) - glm::vec3(expected));
                worst = std::fmax(worst, miss);
                ASSERT_LT(miss, 1e-3f) << "frame " << frame << " bone " << bones[b].name;
            }
        }
        Vector3 after;
        instance.bones[19].world.transformPoint(offset, after);
        auto gap = [&](const Vector3& p) {
            return glm::length(glm::vec3(p.x - target.x, p.y - target.y, p.z - target.z));
        };
        EXPECT_LE(gap(after), gap(before) + 1e-4f) << "frame " << frame;

        // Two particles a frame while there is room, then the advance.
        for (int k = 0; k < 2; ++k) {
            if (Particle* p = emitter.addParticle()) {
                p->position = {0.1f * static_cast<float>(frame), 1.0f, 0.0f};
                p->velocity = {0.5f, 1.0f, -0.25f * static_cast<float>(k)};
                p->colour = 0xFF808080u + static_cast<std::uint32_t>(frame);
            }
        }
        int alive = emitter.count;
        ASSERT_EQ(emitter.advance(mesh, static_cast<float>(frame + 1) / frames), 0);
        died += alive - emitter.count;
        ASSERT_EQ(mesh->sectionCount, 2u);
        ASSERT_EQ(mesh->sections[1], emitter.section);
        ASSERT_NE(emitter.subset, nullptr);
        EXPECT_EQ(emitter.section->needsBuild, 0);
        MeshVertex& vertex = emitter.section->current;
        for (int i = 0; i < emitter.count; ++i) {
            ASSERT_EQ(CMS_Seekvertex(emitter.subset, 0, i), 1);
            const Particle& p = emitter.particles[i];
            EXPECT_FLOAT_EQ(vertex.position[0], p.position.x * 10.0f) << frame << " " << i;
            EXPECT_FLOAT_EQ(vertex.position[1], p.position.y * 10.0f) << frame << " " << i;
            EXPECT_FLOAT_EQ(vertex.position[2], p.position.z * 10.0f) << frame << " " << i;
            EXPECT_EQ(vertex.diffuse, p.colour) << frame << " " << i;
        }
    }
    EXPECT_GT(died, 0);
    emitter.detach(mesh);
    EXPECT_EQ(mesh->sectionCount, 1u);
    CM_Release(mesh);
    delete mesh;
    rnd_test_wait_for_jobs();
    rnd_remove_resource_services();
    delete later;
    delete scratch;
    delete pose;
}

} // namespace
