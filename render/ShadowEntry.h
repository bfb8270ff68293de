#pragma once

#include "platform/Bound.h"
#include "platform/CullVolume.h"
#include "platform/DualList.h"
#include "platform/Matrix4.h"
#include "platform/T_List.h"
#include "render/SceneEntry.h"
#include "resources/ResourceRef.h"

#include <cstdint>
#include <vector>

class CameraView;
struct CullBatch;
class GameInstanceData;
class LightEntry;
class Mesh;
class MeshData;
class MeshSection;
class MeshSubset;
class ObjectEntry;
class ObjectTypeData;
class RenderInstanceData;
class Resource;

// One object of a shadow entry's group: its handles and data, the object
// entry that made it, its matrices of the frame and whether it died (its
// entry went, its group changed or the light left the view).
struct ShadowCaster {
    ResourceRef instance;
    ResourceRef type;
    RenderInstanceData* instanceData = nullptr;
    ObjectTypeData* typeData = nullptr;
    MeshData* meshData = nullptr;
    ObjectEntry* owner = nullptr;
    std::int32_t matrixCount = 0;
    Matrix4 world = {};
    std::vector<Matrix4> boneMatrices;
    std::int32_t dead = 0;
};

// One mesh section of a caster drawn into the shadow map, placed by matrix.
struct ShadowCasterItem {
    MeshSection* section = nullptr;
    Matrix4 matrix = {};
};

// An object under the casters whose type receives shadows: drawn again,
// untextured, over the shadow map. Clears its instance's shadow marks when
// deleted.
class ShadowObjectReceiver : public T_ListNode {
public:
    ShadowObjectReceiver(Resource* objectInstance, const ResourceRef& objectType);
    ~ShadowObjectReceiver() override;

    // The instance's bound from its mesh, its placement and one untextured
    // item per mesh section; false without its data.
    bool update();

    ResourceRef instance;
    ResourceRef type;
    RenderInstanceData* instanceData = nullptr;
    ObjectTypeData* typeData = nullptr;
    MeshData* meshData = nullptr;
    Matrix4 placement = {};
    DualList items; // DrawItems through slot 1

private:
    void deleteItems();
};

// A game instance with ground polygons under the casters: its triangles are
// built once into the shadow entry's receiver section.
class ShadowPolyReceiver : public T_ListNode {
public:
    ShadowPolyReceiver(Resource* gameInstance, const ResourceRef& gameType);
    // Removes its subsets from the receiver section; clears the marks.
    ~ShadowPolyReceiver() override;

    ResourceRef instance;
    ResourceRef type;
    GameInstanceData* instanceData = nullptr;
    MeshSection* section = nullptr;
    std::vector<MeshSubset*> subsets;
    bool built = false;
};

// The shadow of one (shadow group, light) pair in a camera view: its
// casters' bound, the receivers found under it, the casters drawn from the
// light into one of the two shadow textures and the receivers drawn again
// with that texture projected onto them, half transparent. Made by the
// visible-set walk for every shadow-casting object of a non-zero group and
// every light in view; deleted by the render pass once it has no casters.
// Game thread only.
class ShadowEntry : public SceneEntry {
public:
    ShadowEntry(LightEntry* light, std::uint32_t group);
    ~ShadowEntry() override;

    // Ignored when a record for entry exists or anything is missing.
    void addCaster(const ResourceRef& objectInstance, const ResourceRef& objectType,
                   RenderInstanceData* instanceData, ObjectTypeData* typeData, ObjectEntry* entry);
    // Marks the record of entry dead (it is removed at the next update).
    void markCasterDead(const ObjectEntry* entry);
    // 1 with casters (receivers then collected), else 0.
    int update(CameraView* view);
    // The shadow map, then the receivers.
    void draw();

    // Once a frame: dead records removed, the casters' bound, detail,
    // sphere and draw items.
    void updateCasters(CameraView* view);
    void collectReceivers();
    void walkTested(const CullBatch& batch, Resource* const* resources, int count);
    void walkInside(Resource* const* resources, int count);
    // A render instance the walk accepts: ready, and checked when it has
    // no receiver yet.
    void acceptRenderInstance(Resource* instance);
    // A new object receiver when the instance's type receives shadows.
    void checkObjectReceiver(Resource* instance);
    void retireReceivers();
    // The receiver's triangles into the receiver section: a new subset
    // whenever the next record would pass 65536 vertices (indices shifted
    // by the records before within the subset); records of more than 65536
    // vertices left out.
    void buildPolyReceiver(ShadowPolyReceiver* receiver);
    void renderShadowMap();
    void drawReceivers();

    std::vector<ShadowCaster*> casters;
    LightEntry* light = nullptr;
    std::uint32_t lightId = 0;
    std::uint32_t group = 0;
    ResourceRef worldRoot;
    float detail = 0.0f;
    Bound bound = {};
    CullVolume sphere;
    Matrix4 viewMatrix = {};
    T_List polyReceivers;
    T_List objectReceivers;
    std::vector<ShadowCasterItem> casterItems;
    std::uint32_t updatedFrame = 0;
    Mesh* receiverMesh = nullptr;
    MeshSection* receiverSection = nullptr;
};

// The shadow detail of a bound of radius r (metres) seen from camera
// (metres) at the view's half-angle cotangent: r cot / distance clamped to
// 0 .. 1, 1 when the squared distance is below 0.1.
float rnd_shadow_detail_of(float radius, const Vector3& centre, const Vector3& camera,
                           float halfCotangent);
// The projection's extent of a casters' radius r (metres) at shadow size s:
// r x 10 x s / (s - 2); 0 (no shadow map) for s <= 2.
float rnd_shadow_extent(float radius, int size);
