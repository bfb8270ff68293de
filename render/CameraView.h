#pragma once

#include "platform/CullBatch.h"
#include "platform/CullVolume.h"
#include "platform/DualList.h"
#include "platform/Matrix4.h"
#include "platform/T_List.h"
#include "platform/Vector3.h"
#include "render/RenderObjectLink.h"
#include "render/ShadowIndex.h"
#include "resources/ResourceRef.h"

#include <cstdint>

class CameraTypeData;
class DrawItem;
class GameInstanceData;
class MeshData;
class PolyEntry;
struct IndexBuffer;
class LightEntry;
struct MeshBatch;
class ObjectEntry;
class RenderInstanceData;
class RenderViewport;
class Resource;

// Bits of CameraView::clearFlags.
enum CameraViewClearFlag : std::uint32_t {
    RND_VIEW_CLEAR = 1u << 0, // the view may clear its viewport
};

// Draw lists of a view: material class x 2 + blended.
constexpr int RND_VIEW_DRAW_LISTS = 12;
// The shared index buffer: 333 triangles.
constexpr int RND_VIEW_SORT_TRIANGLES = 333;

// The fog of a view, from its camera type.
struct CameraViewFog {
    std::uint32_t enable = 0; // the low 8 bits count
    float start = 0.0f;
    float end = 0.0f;
    std::uint32_t colour = 0; // ARGB
};

// One camera render instance seen inside one viewport. Each frame beginFrame
// reads the camera's placement and type, sets the view, projection and fog on
// the driver and derives the frustum planes and culling volumes; render turns
// the view's entries into driver calls in a fixed order of passes. The view
// sits in its viewport's active or inactive list and, through instanceLink,
// in the camera instance's views, so that the instance's unload deletes it.
// Distances are render units (decimetres) unless said otherwise; planes and
// culling volumes are in metres. Game thread only.
class CameraView : public T_ListNode {
public:
    // Binds the camera handle, copies the camera parameters as setupCamera
    // does (viewport aspect 1) and joins the instance's views; the first
    // live view makes the shared index buffer.
    CameraView(const ResourceRef& camera, RenderInstanceData* instance, CameraTypeData* type);
    // Releases the entries; the last live view releases the shared buffer.
    ~CameraView() override;

    // Ignores -1.
    void setOrder(std::int32_t newOrder);
    void enableClear() { clearFlags |= RND_VIEW_CLEAR; }
    // Deletes every entry of every list and resets the pools.
    void releaseEntries();
    // releaseEntries and clears the clear bit.
    void deactivate();

    // The frame: camera set-up, driver camera state and fog.
    void beginFrame(float viewportAspect);
    // The passes of one frame into the viewport.
    void render(RenderViewport* viewport);

    // Reads the camera instance and its camera type into the view; when
    // anything does not resolve, is not loaded, is not a camera render
    // instance of a camera type or has an angle of view outside (0, 180),
    // nothing changes.
    void setupCamera(float viewportAspect);
    // The parameters, matrices, planes and volumes from a camera placement
    // and a camera type (whose angle of view lies in (0, 180)).
    void applyCamera(const Matrix4& placement, const CameraTypeData& type, float viewportAspect);
    // The six planes {a, b, c, d} in metres from the camera matrix; a point
    // q lies inside a plane when a qx + b qy + c qz <= d.
    void computeFrustumPlanes();

    // Normalised device coordinates of a world point (render units).
    void project(Vector3* out, const Vector3& world) const;
    // The world point (render units) of device coordinates.
    void unproject(Vector3* out, const Vector3& device) const;
    // The detail one visible resource is asked for from this view; within a
    // frame (world_frame_counter) the largest request of all views stands.
    void requestInstanceDetail(Resource* resource, int forceZero);

    // The camera position in render units.
    Vector3 position() const;

    // The visible-set walk of the frame: marks, candidates, new entries for
    // what came into view and deleted ones for what left it.
    void collectVisible();
    // One tested group: resources[n] with the code of the batch's entry n.
    void walkTested(const CullBatch& batch, Resource* const* resources, int count);
    // A group wholly inside its parent's volume: no tests, no threshold.
    void walkInside(Resource* const* resources, int count);
    // A render instance without entry becomes a candidate by its type.
    void classifyRenderInstance(Resource* instance);
    void createEntries();
    void retireEntries();
    // Marks cleared, detail 0 requested, the entry's caster records in every
    // shadow entry marked dead, the entry deleted.
    void deleteObjectEntry(ObjectEntry* entry);
    // A kept shadow caster of a non-zero group joins the shadow entry of
    // its group and each light in view (made when the pair is new).
    void pairShadows(ObjectEntry* entry);
    // A new polygon entry for a game instance with ground polygons, its
    // polygons added to the world mesh of the instance's owner (the entry
    // stays unmarked, and goes this frame, when there is none).
    void createPolyEntry(Resource* holder, GameInstanceData* data);
    // One subset per polygon record with vertices and triangles into the
    // world mesh section it names (none for a missing section), tagged with
    // the instance's id; a record of more than 65536 vertices adds nothing.
    void buildPolygons(PolyEntry* entry, const GameInstanceData* data, const ResourceRef& mesh,
                       MeshData* meshData);
    // Marks cleared, detail 0 requested, the game instance unloaded, the
    // entry deleted (its subsets leave the world mesh).
    void deletePolyEntry(PolyEntry* entry);

    // The draw lists (in the order of the frame's passes).
    void drawSorted(DualList& list);
    void drawBatched(DualList& list);
    void drawBackToFront(DualList& list);
    // Each item by DrawItem::draw in the list's own order.
    void drawListOrder(DualList& list);
    // Every triangle of the list's items farthest first, streamed through
    // the shared index buffer in runs of one item's batch of at most 333
    // triangles; back to front by item when the buffer cannot be written.
    void drawTriangleSorted(DualList& list);
    // A blended list in the order alphaSortMode names.
    void drawAlphaOrder(DualList& list);
    void drawTextList(DualList& list);
    void drawParticleList(DualList& list);

    std::int32_t order = 0;
    RenderViewport* viewport = nullptr; // whose list the view is in
    ResourceRef camera;
    RenderObjectLink instanceLink{this};
    T_List objectEntries;
    T_List shadowEntries;
    T_List lightEntries;
    T_List polyEntries;
    DualList drawLists[RND_VIEW_DRAW_LISTS];
    DualList batchLists[2]; // opaque, blended
    ResourceRef worldInstance;
    ResourceRef worldType;
    ResourceRef worldMesh; // the mesh of worldType
    ResourceRef worldRoot;
    std::uint32_t clearFlags = 0;
    float aov = 90.0f;
    float nearPlane = 1.0f;
    float farPlane = 100.0f;
    float typeAspect = 0.0f;
    float aspect = 1.0f;
    std::int32_t occlusion = 0;
    CameraViewFog fog;
    float planes[6][4] = {};
    CullVolume frustumVolume;
    CullVolume distanceVolume;
    Matrix4 cameraMatrix = {};
    Matrix4 viewMatrix = {};
    Matrix4 projection = {};
    Matrix4 inverseProjection = {};
    float aovRadians = 0.0f;
    float halfCotangent = 0.0f;
    float loadedSum = 0.0f;
    float weightSum = 0.0f;
    float lodBias = 0.2f;
    float lodAmp = 2.0f;
    std::uint32_t lightEntryCount = 0;
    std::uint32_t frameCounters[4] = {};
    std::uint32_t visibleObjects = 0;
    std::uint32_t visibleStatic = 0;
    // The shadow entries by (shadow group, light id).
    ShadowIndex shadowIndex;

    // The number of live views and their shared index buffer (null when it
    // could not be made).
    static int liveViews;
    static IndexBuffer* sortIndices;
    // The walk's process-wide counters of tested children and of children
    // taken without tests; zeroed at every beginFrame.
    static std::uint32_t testedChildren;
    static std::uint32_t insideChildren;
    // How every view orders its blended lists: 0 list order, 1 back to front
    // by item, 2 back to front by triangle. Fixed at 1; the others stay
    // available behind it.
    static int alphaSortMode;

private:
    // A render instance the walk accepts: ready, and classified when new.
    void acceptRenderInstance(Resource* instance);
    // The lights prepare accepted this frame, handed to the driver from 0.
    int prepareLights();
    // Object update and preparation; the loaded and weight sums.
    void updateObjects();
    void accumulate(ObjectEntry* entry);
    // Each shadow entry updated and drawn, or deleted without casters.
    void drawShadows();
    // Items built and prepared, decal matrices set.
    void prepareEntry(ObjectEntry* entry);
    // One group of items of one key through every pass of each batch;
    // merged, the first item alone draws the holder's geometry.
    void drawGroup(DrawItem** group, int count, bool merged);
    // Merges a static group of more than 8 items; whether it has a holder.
    bool mergeGroup(DrawItem** group, int count);
    // One run of drawTriangleSorted: the shared index buffer unlocked and
    // its first count triangles drawn over the item's batch, with the
    // item's overrides and matrices.
    void drawTriangleRun(DrawItem* item, MeshBatch* batch, int count);

    // The world root's world render instance and type, through the owning
    // game object's getInfo 23.
    void bindWorld();
};

// The owner game object's answer to getInfo 23: its render instance into
// out. False (out unchanged) when owner is no loaded game object with a
// native instance or does not answer.
bool rnd_ask_world_instance(ResourceRef& owner, ResourceRef* out);

// The camera render instance and its camera type behind a handle: both
// loaded (acquired with flags 0x80000000, detail 1.0), the instance a
// UC_IRENDER whose render type is a UC_TRCAMERA. False, and both null,
// otherwise.
bool rnd_camera_data(ResourceRef& camera, RenderInstanceData** instance, CameraTypeData** type,
                     Resource** record);
