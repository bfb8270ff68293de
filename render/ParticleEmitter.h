#pragma once

#include "platform/Vector3.h"

#include <cstdint>

class Mesh;
class MeshSection;
class MeshSubset;

// One particle: 9 words, the colour (ARGB) in the last.
struct Particle {
    Vector3 position; // metres
    Vector3 velocity; // metres a second
    float life;       // seconds left
    float size;
    std::uint32_t colour;
};
static_assert(sizeof(Particle) == 9 * 4, "a particle is nine words");

// Up to maxCount particles of one render instance that age, move under
// damping and gravity and fade out, drawn from one vertex each of a section
// the emitter adds to its owner's mesh: a copy of the mesh's section at
// sectionIndex, so particles take that section's material and format. The
// render instance owns it, advances it every frame with the current time,
// and detaches and deletes it once it reports itself finished. Game thread.
class ParticleEmitter {
public:
    // maxCount zeroed particles of colour 0xFFFFFFFF (none for a count below
    // 1); quadWidth and quadHeight are the particle quad's size for the
    // particle drawing, setting a further value kept with the emitter; now is
    // the current time on the clock advance is given.
    ParticleEmitter(int maxCount, float quadWidth, float quadHeight, int setting, int sectionIndex,
                    float now);
    ~ParticleEmitter();
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    // The next particle, with life = maxLife and size 1.0 and its other
    // values as they were, for the caller to set; null when all maxCount are
    // live.
    Particle* addParticle();
    void setDieWhenEmpty() { dieWhenEmpty = true; }

    // Moves the particles on to now (nothing at all without live particles):
    // each loses the time since the last advance from its life; the living
    // move, are damped once, take gravity and fade (alpha = life x 255 /
    // maxLife); a dead one takes the last particle in its place, which is
    // handled next. Then, when ownerMesh is given, the particles are written
    // into the emitter's section of it (added as a copy of the section at
    // sectionIndex on first use; an index the mesh lacks gives no section and
    // nothing drawn): one vertex each, position x 10 and colour, in a subset
    // of maxCount vertices that goes while no particle lives; the section is
    // built at once. 1 when the emitter should die when empty and no particle
    // lives any more, else 0.
    int advance(Mesh* ownerMesh, float now);
    // Removes the emitter's section from ownerMesh (CM_Removesection) and
    // frees the particles.
    void detach(Mesh* ownerMesh);
    void freeParticles();

    float lastTime;
    float quadWidth;
    float quadHeight;
    std::int32_t setting;
    std::int32_t count = 0;
    std::int32_t maxCount;
    std::int32_t sectionIndex;
    Particle* particles = nullptr;
    MeshSection* section = nullptr; // in the owner's mesh; null until drawn
    MeshSubset* subset = nullptr;   // of section; null while no particle lives
    bool dieWhenEmpty = false;
    Vector3 gravity = {0.0f, -0.0981f, 0.0f};
    float damping = 0.999f;
    float maxLife = 1.0f;

private:
    void simulate(float dt);
    void draw(Mesh* ownerMesh);
};
