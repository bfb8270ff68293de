#pragma once

#include "render/SceneEntry.h"
#include "resources/ResourceRef.h"

#include <cstdint>

class CameraView;
class GameInstanceData;
class MeshData;
class MeshSection;
class MeshSubset;

// What one ground polygon record added to the world mesh: the section's
// index, the mesh and, lazily, its data, and the subset (null when the
// record added nothing).
struct PolySlot {
    std::uint32_t section = 0;
    ResourceRef mesh;
    MeshData* meshData = nullptr;
    MeshSubset* subset = nullptr;
};

// A camera view's record of one game instance whose ground polygons it has
// added to the world mesh as subsets, one slot per record, so that they can
// be taken out again. Made by the visible-set walk, deleted when the
// instance is no longer found. Game thread only.
class PolyEntry : public SceneEntry {
public:
    // Binds both handles; the entry is in no list until the view appends it.
    PolyEntry(const ResourceRef& gameInstance, const ResourceRef& gameType, CameraView* view);
    // Removes every subset it added (from the section it went to, while the
    // mesh still holds it), rebuilds those meshes, releases the handles.
    ~PolyEntry() override;

    // Whether the walk found the instance again (RIF_READY).
    bool isKept();

    // One empty slot per polygon record of data (previous slots freed).
    void allocSlots(const GameInstanceData* data);
    // Ignored when i is not below the slot count.
    void setSlot(std::uint32_t i, const ResourceRef& meshHandle, std::uint32_t section,
                 MeshSubset* subset);

    std::uint32_t slotCount = 0;
    PolySlot* slots = nullptr;

private:
    void freeSlots();
};
