#pragma once

#include <cstdint>

class RenderInstanceData;
class ResourceRef;
struct Matrix3;
struct Matrix4;
struct Vector3;
struct Ypr;

// The operations on a handle to a render instance that object types and
// scripts use to give their objects visible parts: making instances,
// emitters, internal cameras and texts, placing bones and attaching records
// at them, and drawing into texture instances. Positions are in metres; a
// bone matrix built from a position carries it x 10 in render units. Each
// operation resolves or acquires its handle first and gives its failure
// result when that fails. Game thread only.
class RenderRef {
public:
    // The instance's data, acquired exactly at full detail; null for a handle
    // that does not designate a render instance, or data that does not come.
    static RenderInstanceData* acquireData(ResourceRef& handle);

    // A render instance of the render type type designates under parent,
    // without bones, bound to handle. Result 1; 0 when none can be made.
    static int create(ResourceRef& handle, ResourceRef& parent, ResourceRef& type,
                      const char* alias);
    // As create, with an emitter for count particles copying the mesh's
    // section 0: quad 4.0 x 4.0, setting 2, gravity (0, 0.6, 0), damping
    // 0.95, life 3.0, dying when empty. The type's mesh becomes
    // RIF_UNREPRODUCABLE (its emitter section cannot be read again). Result
    // 1; 0 when the instance data does not resolve.
    static int createParticleEmitter(ResourceRef& handle, ResourceRef& parent, ResourceRef& type,
                                     const char* alias, int count);
    // Adds about count particles at position (each within 0.8 per axis of it)
    // with velocity: one a step while the remaining count is above 0, the
    // last step's size scaled by the fraction left. Stops once the emitter is
    // full, so no count can keep it running. Nothing for a count that is not
    // above 0 (NaN included). Result 0 when the data does not resolve, else 1.
    static int emitParticles(ResourceRef& handle, float count, const Vector3& velocity,
                             const Vector3& position);
    // A camera instance "cam" under the world-tree root of the body's owner,
    // of a new camera type (ratio 0.75, aov, near and far from the settings
    // "camera_int_clipplane" and "camera_int_viewrange", lod 0 and 1.0,
    // occlusion) made under the world's camera types, with the physics
    // instance attached at "bone00" at (position, orientation). Result 1; 0
    // when the physics instance has no body or nothing can be made.
    static int createInternalCamera(ResourceRef& handle, ResourceRef& physics,
                                    const Vector3* position, const Ypr* orientation, float aov,
                                    int occlusion);
    // The instance's colour (ARGB). Result 1; 0 when the data does not resolve.
    static int setColor(ResourceRef& handle, std::uint32_t colour);
    // The aspect of the instance's render type when that is a camera type
    // (any other type is left alone). Result 1 when stored, else 0.
    static int setCameraAspect(ResourceRef& handle, float aspect);

    // The id of the bone called name, made when missing; 0 when the data does
    // not resolve.
    static std::uint32_t getBoneId(ResourceRef& handle, const char* name);
    // Setting a bone: a matrix when the form has one (Ypr: with a position,
    // the angles or none; 3x3: with position and rotation; 4x4: the matrix),
    // stored and the bone queued for its update; an attach handle that names
    // another record than the one at the bone is attached there (and queues
    // the bone), a physics instance listing this instance as its dependent,
    // and is acquired. The instance's last-set frame becomes the current one.
    // Result 0 for an empty handle, else 1 (also for a missing bone or data).
    static int setBoneMatrixYpr(ResourceRef& handle, std::uint32_t bone, ResourceRef* attach,
                                const Vector3* position, const Ypr* angles);
    static int setBoneMatrix3x3(ResourceRef& handle, std::uint32_t bone, ResourceRef* attach,
                                const Vector3* position, const Matrix3* rotation);
    static int setBoneMatrix4x4(ResourceRef& handle, std::uint32_t bone, ResourceRef* attach,
                                const Matrix4* matrix);
    // The record attached at the bone into attached (emptied when none) and
    // its matrix into matrix, each when given. 1; 0 when the bone is missing.
    static int getBoneMatrix(ResourceRef& handle, std::uint32_t bone, ResourceRef* attached,
                             Matrix4* matrix);

    // A text instance "r_text" of the text type under parent, bound to
    // handle, at position without rotation, never culled, showing text (not
    // copied: it must outlive the instance) in colour with the style value.
    // Result: the instance data, or null.
    static RenderInstanceData* createText(ResourceRef& handle, ResourceRef& parent,
                                          const char* text, const Vector3& position,
                                          ResourceRef& type, std::uint32_t colour,
                                          std::uint32_t style);
    // As createText with the alias "r_text2" and a zeroed buffer of size
    // bytes that the instance owns. Result: the buffer; null when it cannot
    // be allocated (no instance is left then) or the data does not resolve.
    static char* createTextBuffer(ResourceRef& handle, ResourceRef& parent, int size,
                                  const Vector3& position, ResourceRef& type, std::uint32_t colour,
                                  std::uint32_t style);
    // Formats into the instance's own buffer through the bounded engine,
    // cutting at the buffer's size less one. A text the instance does not own
    // is left alone. Result 0.
    static int printf(ResourceRef& handle, const char* format, ...);

    // Adds a coloured quad section to the instance's mesh: a diamond of
    // half-diagonal size about the texture point (x, y) (y downwards, 0 to 1),
    // or the whole target for a size of 0 or less, drawn with texture (none
    // when null), and queues the instance for drawing into its texture.
    // Result 1 when queued; 0 when the data or its mesh does not resolve, or
    // the section cannot be made.
    static int addColorQuad(ResourceRef& handle, float x, float y, std::uint32_t colour,
                            ResourceRef* texture, float size);
};
