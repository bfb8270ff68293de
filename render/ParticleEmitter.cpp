/*
 * Runs a fixed-size pool of particles and writes the live ones into a section of the owner's mesh,
 * one vertex per particle. On each advance the particles are aged and moved first and then drawn,
 * so the mesh shows the state at the time passed in. The section is added on the first draw as a
 * copy of a section the mesh already has, and is added again if the mesh loses it.
 */
#include "render/ParticleEmitter.h"

#include "render/Mesh.h"
#include "render/MeshSection.h"
#include "render/MeshSubset.h"

#include <new>

namespace {

// Particle positions are metres; the mesh holds render units.
constexpr float kRenderUnitsPerMetre = 10.0f;

// The alpha byte of a particle with that much of its life left. A life above
// the maximum (or a maximum of 0) stays opaque, never wraps.
std::uint32_t fade_alpha(float life, float maxLife) {
    // Half the life left gives 127. With a maxLife of 0 the division yields infinity, which ends
    // up as 255; the negated test below also turns NaN into 0.
    float alpha = life * 255.0f / maxLife;
    if (!(alpha > 0.0f)) {
        return 0;
    }
    return alpha >= 255.0f ? 255u : static_cast<std::uint32_t>(alpha);
}

// Compares addresses only and never reads through section, so it can be asked about a section that
// no longer exists.
bool mesh_holds(const Mesh* mesh, const MeshSection* section) {
    for (std::uint32_t i = 0; i < mesh->sectionCount; ++i) {
        if (mesh->sections[i] == section) {
            return true;
        }
    }
    return false;
}

} // namespace

ParticleEmitter::ParticleEmitter(int maxCount_, float quadWidth_, float quadHeight_, int setting_,
                                 int sectionIndex_, float now)
    : lastTime(now), quadWidth(quadWidth_), quadHeight(quadHeight_), setting(setting_),
      maxCount(maxCount_ > 0 ? maxCount_ : 0), sectionIndex(sectionIndex_) {
    if (maxCount > 0) {
        particles = new (std::nothrow) Particle[static_cast<std::size_t>(maxCount)]();
    }
    // With no array the limit becomes 0 as well, and addParticle then returns null.
    if (particles == nullptr) {
        maxCount = 0;
        return;
    }
    for (int i = 0; i < maxCount; ++i) {
        particles[i].colour = 0xFFFFFFFFu;
    }
}

ParticleEmitter::~ParticleEmitter() {
    freeParticles();
}

// Sets only life and size. A reused slot still holds its former position, velocity and colour, so
// the caller fills those in, and must do so before the next advance, which may move particles to
// other slots.
Particle* ParticleEmitter::addParticle() {
    if (particles == nullptr || count >= maxCount) {
        return nullptr;
    }
    Particle* particle = &particles[count++];
    particle->life = maxLife;
    particle->size = 1.0f;
    return particle;
}

int ParticleEmitter::advance(Mesh* ownerMesh, float now) {
    float dt = now - lastTime;
    // Stored even when there are no particles, so that idle time is not added to the first step of
    // a new one.
    lastTime = now;
    if (count == 0) {
        return 0;
    }
    simulate(dt);
    if (ownerMesh != nullptr) {
        draw(ownerMesh);
    }
    // Returns 1 only from the step in which the last particle dies; an emitter that was already
    // empty has returned 0 above.
    return dieWhenEmpty && count == 0 ? 1 : 0;
}

// The settings and the count are held in locals: stores into the particles
// could otherwise alias them and force a reload for every particle.
void ParticleEmitter::simulate(float dt) {
    const Vector3 fall = gravity;
    const float damp = damping;
    const float life = maxLife;
    Particle* array = particles;
    int live = count;
    int i = 0;
    while (i < live) {
        Particle& p = array[i];
        p.life -= dt;
        if (p.life > 0.0f) {
            // The position uses the velocity from before this step, and damping comes before
            // gravity, so this step's gravity is not damped.
            p.position.addScaled(p.velocity, dt);
            p.velocity.scale(damp);
            p.velocity.addScaled(fall, dt);
            p.colour = (p.colour & 0x00FFFFFFu) | fade_alpha(p.life, life) << 24;
            ++i;
        } else {
            // The last particle takes the dead one's place and is handled next.
            p = array[--live];
        }
    }
    count = live;
}

void ParticleEmitter::draw(Mesh* ownerMesh) {
    if (section != nullptr && !mesh_holds(ownerMesh, section)) {
        // The mesh was emptied or read anew: the section went with it.
        section = nullptr;
        subset = nullptr;
    }
    if (section == nullptr) {
        if (sectionIndex < 0 ||
            static_cast<std::uint32_t>(sectionIndex) >= ownerMesh->sectionCount) {
            return;
        }
        MeshSection* source = ownerMesh->sections[sectionIndex];
        section = CM_Addsection(ownerMesh, source->flags, source->material, source->format,
                                source->indexKind, source->limit, 0);
        if (section == nullptr) {
            return;
        }
        CMS_Copy(section, source);
    }
    if (count > 0) {
        if (subset == nullptr) {
            // Asks for maxCount rather than count, because the same subset is kept while the
            // number of live particles rises and falls.
            subset = CMS_Addsubset(section, maxCount, 0, 0);
        }
        if (subset != nullptr && CMS_Firstvertex(subset) != 0) {
            MeshVertex& vertex = section->current;
            for (int i = 0; i < count; ++i) {
                const Particle& p = particles[i];
                vertex.position[0] = p.position.x * kRenderUnitsPerMetre;
                vertex.position[1] = p.position.y * kRenderUnitsPerMetre;
                vertex.position[2] = p.position.z * kRenderUnitsPerMetre;
                vertex.diffuse = p.colour;
                CMS_Nextvertex(subset);
            }
            CMS_Setdirty(subset);
        }
    } else if (subset != nullptr) {
        CMS_Removesubset(subset);
        subset = nullptr;
    }
    section->needsBuild = 1;
    CMS_Build(section, 1);
}

// Call this before destruction if the mesh lives on, since the destructor frees only the
// particles. Afterwards the emitter stays empty.
void ParticleEmitter::detach(Mesh* ownerMesh) {
    if (section != nullptr) {
        if (ownerMesh != nullptr) {
            CM_Removesection(ownerMesh, section);
        }
        section = nullptr;
        subset = nullptr;
    }
    freeParticles();
}

// Clearing the pointer lets the destructor run after detach without freeing the array twice.
void ParticleEmitter::freeParticles() {
    delete[] particles;
    particles = nullptr;
    count = 0;
}
