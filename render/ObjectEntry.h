#pragma once

#include "platform/Bound.h"
#include "platform/DualList.h"
#include "platform/Matrix4.h"
#include "platform/T_List.h"
#include "platform/Vector3.h"
#include "render/SceneEntry.h"

#include <cstdint>

class CameraView;
class DrawItem;
class MeshData;
class ObjectTypeData;
class RenderInstanceData;
class TextureData;

// Bits of ObjectEntry::flags.
enum ObjectEntryFlag : std::uint32_t {
    RND_ENTRY_HIDDEN = 0x2,           // no draw items this frame
    RND_ENTRY_STATIC = 0x4,           // unchanged for more than 32 frames
    RND_ENTRY_STATIC_FOOTPRINT = 0x8, // the footprint of a static entry is computed
    RND_ENTRY_MOVED = 0x10,           // clears the static state at the next matrix update
    RND_ENTRY_DEAD = 0x80000000u,     // the view deletes the entry
};

// Results of ObjectEntry::update.
constexpr int RND_ENTRY_RESULT_DEAD = 0;
constexpr int RND_ENTRY_RESULT_HIDDEN = 1;
constexpr int RND_ENTRY_RESULT_DRAWABLE = 2;

// Frames without a change after which an instance is static.
constexpr std::uint32_t RND_STATIC_FRAMES = 32;

// One texture of the entry's render type as the entry holds it.
struct ObjectTexture {
    std::uint32_t id = 0;
    std::uint32_t usedFrame = 0;    // the frame a draw item last used it
    TextureData* data = nullptr;    // acquired this frame, or null
    std::uint32_t requestFrame = 0; // the frame its detail was last requested
};

// The footprint of an entry for occlusion: kind 2 until computed, then 1.
struct EntryFootprint {
    std::int32_t kind = 2;
    Vector3 centre = {};
    Vector3 extents = {};
};

// The footprint of a box (metres) in the ground plane: without m the box's
// own centre, half extents and corners (x, z pairs); with m (render units)
// the centre placed by m and the corners from u = hx r0 + hy r1 + hz r2 and
// v = -hx r0 + hy r1 + hz r2 (rows of m), the extents u. Kind 1.
void rnd_footprint(const Bound& box, const Matrix4* m, EntryFootprint* out, float* corners);

// A camera view's record of one visible object render instance. It follows
// the instance from frame to frame: holds its render type, mesh and textures
// at the detail the distance calls for, keeps the instance's bound in step
// with the mesh, computes the bone and world matrices, decides whether the
// object is static, and owns one DrawItem per mesh section, filed into the
// view's draw lists. Made and deleted by the visible-set walk, updated and
// prepared by the view's render. Game thread only.
class ObjectEntry : public SceneEntry {
public:
    // Empty lists, footprint kinds 2, flags moved.
    ObjectEntry(const ResourceRef& objectInstance, const ResourceRef& objectType, CameraView* view);
    // Releases the handles and frees the records; every draw item goes.
    ~ObjectEntry() override;

    // SceneEntry::markSeen, and the hidden-by-owner flag from the instance's
    // RIF_INVISIBLE.
    void markSeen();

    // The frame's update: RND_ENTRY_RESULT_DEAD (the view deletes the entry),
    // RND_ENTRY_RESULT_HIDDEN (not drawable this frame) or
    // RND_ENTRY_RESULT_DRAWABLE. occlusion receives the entry when the view
    // uses occlusion.
    int update(CameraView* view, T_List* occlusion);
    // Unless hidden: the items (re)built and prepared; then the per-frame
    // change flags are cleared.
    void prepareItems(CameraView* view);
    void deleteItems();
    // Requests and acquires the textures that a draw item used this frame
    // at detail; the average reached detail of those (0 when none).
    float acquireTextures(float detail);

    // The instance's bound follows the mesh's.
    void updateBound();
    // World and bone matrices from the instance's bones (a static entry
    // keeps its own).
    void updateMatrices();
    // The draw items of the mesh's sections, filed into the view's lists.
    void buildItems(CameraView* view);
    // Matrices, textures, material and tint of every item; the loaded value.
    void prepare(CameraView* view);
    // With the occlusion buffer: the footprints (kept by a static entry
    // until it moves), the entry moved to the end of occluded, its circle
    // added as an occludee and, for an occluder mesh, the occluder circle.
    // Background and text types, meshes that change at run time and "#INF"
    // meshes are not registered: they stay in the view's list and are
    // always drawn.
    void registerOcclusion(CameraView* view, T_List* occluded);

    ResourceRef mesh;
    RenderInstanceData* instanceData = nullptr;
    ObjectTypeData* typeData = nullptr;
    MeshData* meshData = nullptr;
    std::uint32_t boundFrame = 0;
    std::int32_t textureCount = 0;
    ObjectTexture* textures = nullptr;
    std::int32_t matrixCount = 0;
    std::int32_t skinned = 0;
    Matrix4 world = {};
    Matrix4* boneMatrices = nullptr;
    std::int32_t boneCapacity = 0;
    EntryFootprint occludee;
    EntryFootprint occluder;
    float occludeeCorners[8] = {};
    float occluderCorners[8] = {};
    DualList items; // DrawItems through slot 1
    std::uint32_t preparedFrame = 0;
    std::int32_t hiddenByOwner = 0;
    std::int32_t typeChanged = 0;
    std::int32_t rebuildItems = 0;
    std::int32_t texturesChanged = 0;
    float weight = 0.0f;
    float loaded = 0.0f;
    std::int32_t castsShadows = 0;
    std::uint32_t shadowGroup = 0;
    std::uint32_t flags = RND_ENTRY_MOVED;

private:
    // The texture records checked against the type's textures; whether
    // anything changed.
    bool checkTextures();
    // Hidden for the frame, without draw items; RND_ENTRY_RESULT_HIDDEN.
    int hide();
    // Acquires the type data again after the instance named another type;
    // false without it.
    bool bindType();
};
