#pragma once

#include "platform/T_List.h"
#include "platform/Vector3.h"
#include "resources/ResourceData.h"
#include "resources/ResourceRef.h"

#include <cstdint>

class GameInstanceResource;
class Instance;
class NativeInstance;
class ResourcePackage;

// Whether length bytes are game-instance data that fits: every count, entry,
// chunk and table inside the block, every "PHYS" corner below the point
// count and every "POLY" vertex index below its polygon's vertex count.
int res_instance_data_valid(const void* data, uint32_t length);

// One static collision triangle of a game instance: the surface index from
// the file, three corner indices into the instance's points (each below the
// point count), the unit normal, and the entry physics' triangle cache keeps
// for it (null until the cache sets it).
struct InstanceTriangle {
    uint32_t surface;
    uint32_t corners[3];
    Vector3 normal;
    void* cacheEntry;
};

// The data object of a game object (a game instance resource): the handle to
// its game type, the type's per-object record and the script object, the
// owner that ray casts report for its triangles, the object's notification
// list and event mask (kept by the event system), and what its package data
// brings: the resources it uses, static collision triangles over a point
// table, and drawable polygons kept as read. The tables are owned here and
// freed by GameInstanceData::release. Game thread only.
class GameInstanceData : public ResourceData {
public:
    GameInstanceData() = default;
    GameInstanceData(const GameInstanceData&) = delete;
    GameInstanceData& operator=(const GameInstanceData&) = delete;
    ~GameInstanceData() { release(); }

    // Reads the instance data of record (length bytes): the resource list,
    // the child entries (created under record with RIF_REGISTEREDBYPARENT and,
    // when record has RIF_LOADRECURSIVE, given it and acquired at once), the
    // text lines ("gametype" binds the game type, "params" fills params, 2049
    // bytes), the dependencies of "EXTP", the triangles and points of "PHYS"
    // and the polygons of "POLY". Marks record loaded before its children are
    // made. 1.0 when read; 0.0 without data or package, and for data that
    // does not pass res_instance_data_valid, which also sets the record's
    // failed bit and reads nothing.
    float read(GameInstanceResource* record, char* params, const void* data, uint32_t length);
    // Releases the resource list and frees points, triangles and polygons,
    // giving every cached triangle entry back to physics first.
    void release();

    uint32_t reserved0 = 0;
    int32_t reserved1 = -1;
    uint32_t resourceCount = 0;
    ResourceRef* resources = nullptr; // resourceCount handles
    uint32_t pointCount = 0;
    Vector3* points = nullptr;
    uint32_t triangleCount = 0;
    InstanceTriangle* triangles = nullptr;
    uint32_t polygonCount = 0;
    uint8_t* polygons = nullptr; // the polygon table as read, polygonBytes long
    uint32_t polygonBytes = 0;
    ResourceRef owner;
    ResourceRef gameType;
    NativeInstance* nativeInstance = nullptr;
    Instance* scriptObject = nullptr;
    T_List notifications; // NotificationNodes, deleted with the data's contents
    uint32_t eventMask = 0;

private:
    void readText(ResourcePackage* package, char* params, const uint8_t* text, uint32_t length);
    // Read a validated chunk's content at *at and move *at behind it.
    void readPhys(const uint8_t* bytes, uint64_t* at);
    void readPoly(const uint8_t* bytes, uint64_t* at);
    void freeGeometryTables(bool collision, bool drawable);
};
