#include "render/ParticleEmitter.h"

#include "render/MeshBatch.h"
#include "tests/render/MeshTestSupport.h"

#include <cstring>

namespace {

// An emitter of the effects' quad and setting, created at time 0, with its
// particles' life.
struct Emitter : ParticleEmitter {
    Emitter(int n, float life, int sectionIndex = 0)
        : ParticleEmitter(n, 4.0f, 4.0f, 2, sectionIndex, 0.0f) {
        maxLife = life;
    }
};

TEST(ParticleEmitter, AParticleMovesIsDampedOnceTakesGravityAndFades) {
    ParticleEmitter e(4, 4.0f, 4.0f, 2, 0, 10.0f);
    e.maxLife = 3.0f;
    Particle* p = e.addParticle();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->life, 3.0f);
    EXPECT_EQ(p->size, 1.0f);
    EXPECT_EQ(p->colour, 0xFFFFFFFFu);
    EXPECT_EQ(p->position.x, 0.0f);
    p->position = {1.0f, 2.0f, 3.0f};
    p->velocity = {0.0f, 1.0f, 0.0f};
    p->colour = 0x80123456u;
    ASSERT_EQ(e.advance(nullptr, 10.1f), 0);
    EXPECT_FLOAT_EQ(p->position.x, 1.0f);
    EXPECT_FLOAT_EQ(p->position.y, 2.1f);
    EXPECT_FLOAT_EQ(p->position.z, 3.0f);
    EXPECT_FLOAT_EQ(p->velocity.y, 0.999f - 0.00981f);
    EXPECT_FLOAT_EQ(p->life, 2.9f);
    // Damping once per advance, whatever the step: a long step of 1.4 s.
    p->velocity = {1.0f, 0.0f, 0.0f};
    e.gravity = {0.0f, 0.0f, 0.0f};
    e.advance(nullptr, 11.5f);
    EXPECT_FLOAT_EQ(p->velocity.x, 0.999f);
    EXPECT_FLOAT_EQ(p->life, 1.5f);
    // 1.5 s of 3 s left: alpha 127, the colour's other bytes kept.
    EXPECT_EQ(p->colour, 0x7F123456u);
}

TEST(ParticleEmitter, AlphaIsTheLifeLeftOfTheMaximum) {
    static const struct {
        float maxLife;
        float setLife; // the life the caller gives, or 0 for the maximum
        float elapsed;
        std::uint32_t alpha;
    } rows[] = {
        {3.0f, 0.0f, 1.5f, 127}, {3.0f, 0.0f, 0.0f, 255}, {2.0f, 0.0f, 1.99f, 1},
        {4.0f, 0.0f, 3.0f, 63},  {1.0f, 5.0f, 0.5f, 255}, // above the maximum: opaque
    };
    for (const auto& row : rows) {
        Emitter e(1, row.maxLife);
        Particle* p = e.addParticle();
        if (row.setLife > 0.0f) {
            p->life = row.setLife;
        }
        p->colour = 0x00ABCDEFu;
        e.advance(nullptr, row.elapsed);
        ASSERT_EQ(e.count, 1) << row.maxLife << " " << row.elapsed;
        EXPECT_EQ(p->colour, row.alpha << 24 | 0xABCDEFu) << row.maxLife << " " << row.elapsed;
    }
}

TEST(ParticleEmitter, BeyondItsCountNoParticleIsAdded) {
    static const struct {
        int n;
        int added;
    } rows[] = {{3, 3}, {1, 1}, {0, 0}, {-5, 0}};
    for (const auto& row : rows) {
        Emitter e(row.n, 1.0f);
        int added = 0;
        while (e.addParticle() != nullptr && added < 10) {
            ++added;
        }
        EXPECT_EQ(added, row.added) << row.n;
        EXPECT_EQ(e.count, row.added) << row.n;
        EXPECT_EQ(e.maxCount, row.added) << row.n;
    }
}

// A dead particle takes the last one in its place, which is handled in the
// same advance (once: its life falls by one step, it moves one step).
TEST(ParticleEmitter, TheLastParticleTakesADeadOnesPlaceAndIsHandledNext) {
    static const struct {
        std::vector<float> lives;
        std::vector<float> left; // lives of the particles left, in place
    } rows[] = {
        {{0.05f, 1.0f, 2.0f}, {1.9f, 0.9f}},
        {{0.05f, 1.0f, 0.05f}, {0.9f}},
        {{1.0f, 0.05f, 2.0f, 0.05f}, {0.9f, 1.9f}},
        {{0.05f, 0.05f}, {}},
    };
    for (const auto& row : rows) {
        Emitter e(8, 5.0f);
        e.gravity = {0.0f, 0.0f, 0.0f};
        for (float life : row.lives) {
            Particle* p = e.addParticle();
            p->life = life;
            p->velocity = {life, 0.0f, 0.0f}; // a mark of the particle
        }
        e.advance(nullptr, 0.1f);
        ASSERT_EQ(e.count, static_cast<int>(row.left.size())) << row.lives.size();
        for (std::size_t i = 0; i < row.left.size(); ++i) {
            const Particle& p = e.particles[i];
            EXPECT_NEAR(p.life, row.left[i], 1e-6f) << i;
            // Moved once by its own velocity (its first life).
            EXPECT_NEAR(p.position.x, (row.left[i] + 0.1f) * 0.1f, 1e-6f) << i;
        }
    }
}

TEST(ParticleEmitter, ADyingEmitterFinishesWhenItsLastParticleDies) {
    for (bool dying : {true, false}) {
        Emitter e(4, 1.0f);
        if (dying) {
            e.setDieWhenEmpty();
        }
        EXPECT_EQ(e.advance(nullptr, 0.5f), 0) << "empty from the start";
        e.addParticle()->life = 0.3f;
        e.addParticle()->life = 0.6f;
        EXPECT_EQ(e.advance(nullptr, 0.9f), 0);
        EXPECT_EQ(e.count, 1);
        EXPECT_EQ(e.advance(nullptr, 1.3f), dying ? 1 : 0);
        EXPECT_EQ(e.count, 0);
        EXPECT_EQ(e.advance(nullptr, 1.4f), 0) << "finished once";
    }
}

// The owner's mesh: section 0 of 3 vertices and 3 indices (built), section 1
// of another material and a limit, 4 vertices and 6 indices.
struct OwnerMesh {
    OwnerMesh() {
        mesh = CM_Init(RND_SECTION_FLAGS, RND_VF_PLAIN, RND_INDEX_16);
        MeshMaterial other = rnd_test_material();
        other.diffuse[0] = 0.25f;
        other.flags = RND_MATERIAL_TEXTURE_ALPHA;
        rnd_test_subset(CM_Addsection(mesh, RND_SECTION_FLAGS, rnd_test_material(), RND_VF_PLAIN,
                                      RND_INDEX_16, 0, 1),
                        3, 3);
        rnd_test_subset(
            CM_Addsection(mesh, RND_SECTION_FLAGS, other, RND_VF_PLAIN, RND_INDEX_16, 1000, 1), 4,
            6, 0, 7);
        CM_Build(mesh);
    }
    ~OwnerMesh() {
        CM_Release(mesh);
        delete mesh;
    }
    Mesh* mesh;
};

// The particle subset's vertices as positions and colours.
std::vector<std::pair<Vector3, std::uint32_t>> subset_vertices(MeshSubset* subset, int n) {
    std::vector<std::pair<Vector3, std::uint32_t>> out;
    MeshSection* s = subset->owner;
    for (int i = 0; i < n && CMS_Seekvertex(subset, 0, i) != 0; ++i) {
        out.push_back({{s->current.position[0], s->current.position[1], s->current.position[2]},
                       s->current.diffuse});
    }
    return out;
}

// Whether a vertex buffer was locked since the log was cleared.
bool a_vertex_buffer_was_filled() {
    for (const std::string& line : rnd_test_log_lines("VertexBuffer#")) {
        if (line.find(".Lock(") != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST_F(MeshRecordTest, ParticlesDrawIntoACopyOfTheirSectionOfTheOwnersMesh) {
    OwnerMesh owner;
    MeshSection* source = owner.mesh->sections[1];
    Emitter e(8, 2.0f, 1);
    e.gravity = {0.0f, 0.0f, 0.0f};
    e.damping = 1.0f;
    const Vector3 at[3] = {{1.0f, 2.0f, 3.0f}, {-1.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 7.0f}};
    for (const Vector3& position : at) {
        Particle* p = e.addParticle();
        p->position = position;
        p->velocity = {1.0f, 0.0f, 0.0f};
        p->colour = 0xFF102030u;
    }
    d3d_record_log_clear();
    ASSERT_EQ(e.advance(owner.mesh, 0.5f), 0);
    ASSERT_EQ(owner.mesh->sectionCount, 3u);
    MeshSection* s = owner.mesh->sections[2];
    ASSERT_EQ(e.section, s);
    EXPECT_EQ(std::memcmp(&s->material, &source->material, sizeof(MeshMaterial)), 0);
    EXPECT_EQ(s->flags, source->flags);
    EXPECT_EQ(s->format, source->format);
    EXPECT_EQ(s->indexKind, source->indexKind);
    EXPECT_EQ(s->limit, 1000);
    // The copy of the source's subset, then the particles' subset: 8
    // vertices, no indices, built at once.
    EXPECT_EQ(s->needsBuild, 0);
    EXPECT_EQ(s->totalVertices, 4 + 8);
    EXPECT_EQ(s->totalIndices, 6);
    int batch = 0;
    MeshSubset* copy = CMS_Nextsubset(s, &batch, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->tag, 7u);
    EXPECT_EQ(CMS_Nextsubset(s, &batch, copy), e.subset);
    ASSERT_NE(e.subset, nullptr);
    EXPECT_EQ(e.subset->vertexCount, 8);
    EXPECT_EQ(e.subset->indexCount, 0);
    EXPECT_EQ(e.subset->firstVertex, 4);
    EXPECT_NE(s->batches[0]->vertexBuffer, nullptr);
    auto vertices = subset_vertices(e.subset, 3);
    ASSERT_EQ(vertices.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(vertices[i].first.x, (at[i].x + 0.5f) * 10.0f) << i;
        EXPECT_FLOAT_EQ(vertices[i].first.y, at[i].y * 10.0f) << i;
        EXPECT_FLOAT_EQ(vertices[i].first.z, at[i].z * 10.0f) << i;
        EXPECT_EQ(vertices[i].second, 0xBF102030u) << i; // 1.5 of 2 s left
    }
    EXPECT_TRUE(a_vertex_buffer_was_filled());

    // The next advance keeps section and subset and refills the batch even
    // though no count changed (the build is forced).
    MeshSubset* subset = e.subset;
    d3d_record_log_clear();
    e.advance(owner.mesh, 0.6f);
    EXPECT_EQ(e.subset, subset);
    EXPECT_EQ(owner.mesh->sectionCount, 3u);
    EXPECT_TRUE(a_vertex_buffer_was_filled());
    EXPECT_FLOAT_EQ(subset_vertices(e.subset, 1)[0].first.x, 16.0f);

    // No particle left: the subset goes, the section stays; a new one comes
    // with new particles.
    e.advance(owner.mesh, 3.0f);
    EXPECT_EQ(e.count, 0);
    EXPECT_EQ(e.subset, nullptr);
    EXPECT_EQ(e.section, s);
    EXPECT_EQ(s->totalVertices, 4);
    EXPECT_EQ(s->needsBuild, 0);
    Particle* again = e.addParticle();
    again->position = {0.0f, 1.0f, 0.0f};
    again->velocity = {0.0f, 0.0f, 0.0f};
    e.advance(owner.mesh, 3.1f);
    ASSERT_NE(e.subset, nullptr);
    EXPECT_EQ(s->totalVertices, 4 + 8);
    EXPECT_FLOAT_EQ(subset_vertices(e.subset, 1)[0].first.y, 10.0f);

    // Detaching removes the section from the mesh and frees the particles.
    e.detach(owner.mesh);
    EXPECT_EQ(owner.mesh->sectionCount, 2u);
    EXPECT_EQ(owner.mesh->sections[1], source);
    EXPECT_EQ(e.section, nullptr);
    EXPECT_EQ(e.subset, nullptr);
    EXPECT_EQ(e.particles, nullptr);
    EXPECT_EQ(e.count, 0);
    EXPECT_EQ(e.addParticle(), nullptr);
}

// Without a mesh, or when the section index is one the mesh lacks (an empty
// mesh file has no section), the particles live and the emitter finishes as
// usual, but nothing is added to the mesh.
TEST(ParticleEmitter, ASectionTheMeshLacksDrawsNothing) {
    static const struct {
        int sections;
        int index;
    } rows[] = {{-1, 0}, {0, 0}, {2, 2}, {2, 5}, {2, -1}};
    for (const auto& row : rows) {
        Mesh* mesh = nullptr;
        if (row.sections >= 0) {
            mesh = CM_Init(RND_SECTION_FLAGS, RND_VF_PLAIN, RND_INDEX_16);
            for (int i = 0; i < row.sections; ++i) {
                CM_Addsection(mesh, RND_SECTION_FLAGS, rnd_test_material(), RND_VF_PLAIN,
                              RND_INDEX_16, 0, 1);
            }
        }
        ParticleEmitter e(4, 4.0f, 4.0f, 2, row.index, 0.0f);
        e.setDieWhenEmpty();
        e.addParticle()->velocity = {0.0f, 1.0f, 0.0f};
        EXPECT_EQ(e.advance(mesh, 0.5f), 0) << row.sections << " " << row.index;
        EXPECT_GT(e.particles[0].position.y, 0.0f);
        EXPECT_EQ(e.section, nullptr);
        EXPECT_EQ(e.subset, nullptr);
        if (mesh != nullptr) {
            EXPECT_EQ(mesh->sectionCount, static_cast<std::uint32_t>(row.sections));
        }
        EXPECT_EQ(e.advance(mesh, 1.5f), 1) << row.sections << " " << row.index;
        e.detach(mesh);
        if (mesh != nullptr) {
            EXPECT_EQ(mesh->sectionCount, static_cast<std::uint32_t>(row.sections));
            CM_Release(mesh);
            delete mesh;
        }
    }
    rnd_test_wait_for_jobs();
}

// A mesh emptied under the emitter (its sections released) takes the
// emitter's section with it: the emitter forgets it rather than writing into
// it, and makes a new one once the mesh has its section again.
TEST(ParticleEmitter, AMeshEmptiedUnderTheEmitterGetsANewSection) {
    Mesh* mesh = CM_Init(RND_SECTION_FLAGS, RND_VF_PLAIN, RND_INDEX_16);
    CM_Addsection(mesh, RND_SECTION_FLAGS, rnd_test_material(), RND_VF_PLAIN, RND_INDEX_16, 0, 1);
    Emitter e(4, 5.0f);
    e.addParticle();
    e.advance(mesh, 0.1f);
    ASSERT_NE(e.section, nullptr);
    ASSERT_EQ(mesh->sectionCount, 2u);
    CM_Release(mesh);
    e.advance(mesh, 0.2f);
    EXPECT_EQ(e.section, nullptr);
    EXPECT_EQ(mesh->sectionCount, 0u);
    CM_Addsection(mesh, RND_SECTION_FLAGS, rnd_test_material(), RND_VF_PLAIN, RND_INDEX_16, 0, 1);
    e.advance(mesh, 0.3f);
    ASSERT_NE(e.section, nullptr);
    EXPECT_EQ(mesh->sectionCount, 2u);
    EXPECT_EQ(mesh->sections[1], e.section);
    e.detach(mesh);
    EXPECT_EQ(mesh->sectionCount, 1u);
    CM_Release(mesh);
    delete mesh;
    rnd_test_wait_for_jobs();
}

} // namespace
