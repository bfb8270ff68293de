#pragma once

// What the walks through the resource tree share: the camera view's visible
// set and a shadow entry's receivers.

struct CullEntry;
class GameInstanceData;
class Resource;

// The cull entry of a resource: code crossing, its bound's mode and volume
// (everything for a record without bound).
void rnd_walk_fill_entry(CullEntry& entry, Resource* resource);
// The data of a game instance when it can be acquired, else null.
GameInstanceData* rnd_walk_game_data(Resource* resource);
// Whether the data holds ground polygons.
bool rnd_walk_has_polygons(const GameInstanceData* data);
// Whether a walk goes into a child: render and game instances.
bool rnd_walk_child(const Resource* child);
// Collects up to 16 walked children from *child on; *child moves past them.
int rnd_walk_next_group(Resource** child, Resource** group);

class MeshData;
class ResourceRef;
struct Bound;

// The radius of a bound: a sphere's, the length of a box's half extents,
// else 0.
float rnd_bound_radius(const Bound& bound);
// A sphere or box bound takes its size from a mesh's bound (a sphere the
// radius or the length of the half extents, a box the half extents or
// (r, r, r)), keeping its centre and mode.
void rnd_fit_bound(Bound& bound, const Bound& meshBound);

// The data of the mesh behind a handle, acquired (detail 1.0) when loaded;
// null while it is not, and for a handle to anything but a mesh.
MeshData* rnd_loaded_mesh(ResourceRef& handle);
