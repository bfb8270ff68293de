#pragma once

#include <cstdint>

// What the resource engine asks of the libraries above it. Each upper library
// fills its entries when it starts; tests put stand-ins in their place. An
// empty entry answers as its service does for "none". The upper records are
// known here by name only. Every entry is called on the game thread.

class Class;
class DualListNode;
class HashTable;
class Instance;
class Resource;
class ViewportData;

// Renderer records.
class AnimClip;
class IkChains;
class Mesh;
class MeshSection;
class ParticleEmitter;
class Pose;
class RenderTexture;
class Skeleton;
class SkeletonInstance;
struct Matrix4;

// One vertex of a mesh file as the mesh reader hands it to the renderer:
// position in render units, the colour ARGB.
struct ResourceMeshVertex {
    float position[3] = {};
    float normal[3] = {};
    float uv[3][2] = {};
    std::uint32_t colour = 0xFFFFFFFFu;
    float weights[2] = {};
};

// What the renderer read of a section header: its size (the reader advances
// by it) and the vertex record size V.
struct ResourceMeshHeader {
    int headerSize = 0;
    int vertexSize = 0;
};

// The renderer's fog setting as camera types copy it: start and end distance
// and the colour (ARGB).
struct ResourceFog {
    float start = 0.0f;
    float end = 0.0f;
    uint32_t colour = 0;
};

// World and physics records.
class BodyDefinition;
class CollisionShape;
class GameType;
class NativeInstance;
class ResourceRef;
class TrackedTarget;
struct Matrix3;
struct Vector3;

// The keys of a physics body type's description, as physics builds its shape
// and definition from them.
struct PhysicsBodyDescription {
    const char* shapeFile = nullptr; // mesh file of the collision shape
    int shapeType = 7;               // 6 convex mesh, 7 triangle mesh
    float friction = 0.6f;
    float restitution = 0.2f;
    float skin = 0.0f; // swept radius around the shape's core
    float mass = 0.0f; // 0: massless
};

// Screen picking and surface coordinates (res_pick.h).
class CameraView;
class RenderViewport;
struct ResourceMeshTriangle;
struct ResourceRayHit;

struct ResourceServices {
    // Renderer: creates the animation binding cache (the channel maps of clips
    // on skeletons) with that many buckets and entries per chunk; null when it
    // cannot. Called once by ResourceEngine::init. Empty: no cache.
    HashTable* (*createAnimationBindingCache)(int buckets, int entriesPerChunk);
    // Renderer: frees a cache the entry above made. Called once by
    // ResourceEngine::deinit, never with null. Empty: nothing is freed.
    void (*freeAnimationBindingCache)(HashTable* cache);

    // Script machine: builds every class of a compiled class stream (the
    // bytes of a "KCLA" chunk) and answers the first, which then belongs to
    // the machine; null when the stream is refused. Called while a game type
    // loads. Empty: no class.
    Class* (*addClass)(const std::uint8_t* data, int size);
    // Script machine: a new script object of clazz whose constructor has run
    // to completion with the one argument id (the game object's record id).
    // Null for a null class. Empty: no object.
    Instance* (*newObject)(Class* clazz, std::uint32_t id);
    // Script machine: compiles the script source of the class name (no extension) when it
    // has one; the result is not used. Empty: nothing is compiled.
    int (*compileSource)(const char* name);
    // Script machine: sets (held 1) or clears (held 0) the object's mark that a resource holds
    // it (instance flag 8), which keeps the collector from taking it; never
    // null. Empty: nothing.
    void (*setHeldByResource)(Instance* object, int held);

    // World: creates the native game type named name (letter case ignored) with its
    // argument text for the game type record gameType, whose handle the type
    // keeps; null for an unknown name. Empty: null.
    GameType* (*createNativeType)(const char* name, const char* arguments, Resource* gameType);
    // The game type's load (slot 1) and unload (slot 2) operations, and its
    // deletion. Never null. Empty: nothing.
    void (*loadNativeType)(GameType* type);
    void (*unloadNativeType)(GameType* type);
    void (*deleteNativeType)(GameType* type);
    // The type's createInstance (slot 3): the per-object record of the game
    // object handle designates, made from params. Empty: null.
    NativeInstance* (*createInstance)(GameType* type, ResourceRef& handle, const char* params);
    // The type's destroyInstance (slot 4); 0 when the type keeps the object.
    // Empty: 1.
    int (*destroyInstance)(GameType* type, NativeInstance* instance, int mode);
    // The type's update (slot 5) of one object. Empty: nothing.
    void (*updateInstance)(GameType* type, NativeInstance* instance, float detail);
    // GameWorld::registerObject: asks the object for the lists it joins.
    // Empty: nothing.
    void (*registerObject)(ResourceRef& handle);

    // Physics: a new collision shape read from the description's mesh file
    // (phys_read_mesh_file); when the file gave triangles, *triangles = 1 and
    // the shape takes type, friction, restitution and swept radius from the
    // description. Null when no shape could be made. Empty: null.
    CollisionShape* (*readShape)(const PhysicsBodyDescription& description, int* triangles);
    // A body definition linked to shape (deleted with its last body), its
    // mass, damping and inertia from the description. Empty: null.
    BodyDefinition* (*createDefinition)(CollisionShape* shape,
                                        const PhysicsBodyDescription& description);
    // Free what the two entries above made; never null. Empty: nothing.
    void (*deleteDefinition)(BodyDefinition* definition);
    void (*deleteShape)(CollisionShape* shape);
    // The current position and rotation of a body (a RigidBody); 0 when it has
    // none to give. Empty: 0.
    int (*bodyPose)(TrackedTarget* body, Vector3* position, Matrix3* rotation);
    // The bounding radius of a body's collision shape; 0 without a shape.
    // Empty: 0.
    int (*bodyShapeRadius)(TrackedTarget* body, float* radius);
    // PhysicsWorld::destroyBody; never null. Empty: nothing.
    void (*destroyBody)(TrackedTarget* body);
    // phys_refit_tree_bounds: the record's bound refitted from its physics
    // children. Empty: nothing.
    void (*refitTreeBounds)(Resource* record);
    // phys_relocate_in_tree: one move of the record through the world tree;
    // 1 when it moved, 0 when it stays. Empty: 0.
    int (*relocateInTree)(Resource* record);
    // PhysicsWorld::releaseTriangleCache of one triangle's cache entry, never
    // null. Empty: nothing.
    void (*releaseTriangleCache)(void* cacheEntry);

    // Screen picking and surface coordinates (res_pick_screen and
    // res_triangle_uv). Renderer: RenderSystem::nextViewportTopDown, the
    // next active viewport from the top-most (null) down; null at the end.
    // Empty: null.
    RenderViewport* (*nextViewportTopDown)(RenderViewport* viewport);
    // The viewport's rectangle as fractions of the screen: left, top, width,
    // height. Empty: nothing is written.
    void (*viewportRect)(RenderViewport* viewport, float rect[4]);
    // RenderSystem::lastCameraView and prevCameraView: a viewport's active
    // views from the last back; null when done. Empty: null.
    CameraView* (*lastCameraView)(RenderViewport* viewport);
    CameraView* (*prevCameraView)(CameraView* view);
    // RenderSystem::screenToWorld: the world point (render units) of a
    // screen point (x, y in -1 to 1, depth 0 near to 1 far) of the view.
    // Empty: out unchanged.
    void (*screenToWorld)(CameraView* view, Vector3* out, const Vector3& screen);
    // The root of the world tree the view shows, as its last frame set it
    // (an empty handle before). Never null. Empty: null.
    ResourceRef* (*cameraViewWorldRoot)(CameraView* view);
    // Physics: PhysicsWorld::rayCast from start to end (metres) below root
    // for the nearest hit; 1 with *hit filled on a hit, else 0. Empty: 0.
    int (*rayCast)(const Vector3& start, const Vector3& end, ResourceRef& root,
                   ResourceRayHit* hit);
    // Triangle index of a body's collision shape when it is a mesh shape
    // (hull or triangle mesh) with texture coordinates; 1 with *out filled,
    // else 0. The body is never null. Empty: 0.
    int (*bodyMeshTriangle)(TrackedTarget* body, int index, ResourceMeshTriangle* out);

    // Renderer: the number of mesh vertices in use, held against
    // "mem_vertex_max" and "mem_vertex_min" by the budget pass once a frame.
    // Empty: 0.
    uint32_t (*meshVertexCount)();
    // Renderer: the bytes of texture memory in use, held against
    // "mem_texture_max" and "mem_texture_min". Empty: 0.
    uint32_t (*textureMemoryBytes)();

    // Renderer: makes the render system's viewport object for a loading
    // viewport record, appends it to the inactive viewports and to the
    // data's object list (ViewportData::objects). May not delete records.
    // Empty: nothing is made.
    void (*addViewport)(Resource* viewport, ViewportData* data);
    // Renderer: deletes one renderer object of a viewport's or a camera
    // instance's object list, which takes it out of that list; never called
    // with null. Empty: the caller only unlinks the object.
    void (*deleteView)(DualListNode* object);

    // World: the game object's answer to getInfo code (GameWorld::getInfo);
    // 0 for none. A camera view asks code 23 of its world root's owner with
    // the token (TOKEN_RESOURCE) of a handle to set to the world's render
    // instance, valid during the call; non-zero when set. Empty: 0.
    int (*gameInfo)(ResourceRef& object, int code, int argument);

    // Renderer: the system fog as it is set now; read when a camera type is
    // created. Empty: start 0, end 0, colour 0.
    void (*systemFog)(ResourceFog* fog);

    // Renderer, meshes. A new empty mesh for a mesh file. Empty: null.
    Mesh* (*createMesh)();
    // A new section of mesh whose material comes from the header at bytes
    // (version 3: its own size word and flags decide how much is read, never
    // more than available bytes; versions 1 and 2: the default material);
    // skinned sections take batches of 1024 vertices and two blend weights.
    // *read gets the header size and V. Null when version 3's header does
    // not fit in available. Empty: null.
    MeshSection* (*addMeshSection)(Mesh* mesh, int version, const std::uint8_t* bytes,
                                   int available, int skinned, ResourceMeshHeader* read);
    // A subset of the vertices and indices (three a triangle, each below
    // vertexCount) added to the section and marked for building; 0 when it
    // cannot be made. Empty: 0.
    int (*addMeshSubset)(MeshSection* section, const ResourceMeshVertex* vertices, int vertexCount,
                         const std::uint32_t* indices, int indexCount);
    // CM_Build. Empty: nothing.
    void (*buildMesh)(Mesh* mesh);
    // CM_Countdirty: whether any section needs a build. Empty: 0.
    int (*meshNeedsBuild)(Mesh* mesh);
    // CM_Duplicate; null when it cannot be made. Empty: null.
    Mesh* (*duplicateMesh)(Mesh* mesh);
    // CM_Release, then the mesh is freed; never null. Empty: nothing.
    void (*releaseMesh)(Mesh* mesh);
    // CM_Write: 1 when written. Empty: 0.
    int (*writeMesh)(Mesh* mesh, const char* fileName);

    // Renderer, textures. A texture object of kind (16 whole image, 17
    // "itx", 18 multi-level) and the description's flags. Empty: null.
    RenderTexture* (*createTexture)(int kind, int flags);
    // RenderTexture::requestDetail: loads or drops levels of the file towards
    // detail, in the background or at once; the detail now reached. Empty: 0.
    float (*requestTextureDetail)(RenderTexture* texture, const char* fileName, float detail,
                                  int background);
    // The detail of the level below the top one when more than one level of
    // a multi-level texture is loaded, else 0. Empty: 0.
    float (*textureNextLevelDetail)(RenderTexture* texture);
    // RenderTexture::clone; null when it cannot be cloned. Empty: null.
    RenderTexture* (*cloneTexture)(RenderTexture* texture);
    // RenderTexture::copyFrom: the source's levels into texture. Empty: nothing.
    void (*copyTexture)(RenderTexture* texture, RenderTexture* source);
    // RenderTexture::makeRenderTarget (on 1, answering its result) or
    // releaseRenderTarget (on 0, answering 1). Empty: 0.
    int (*switchTextureTarget)(RenderTexture* texture, int renderTarget);
    // Deletes the texture object; never null. Empty: nothing.
    void (*deleteTexture)(RenderTexture* texture);
    // RenderTexture::saveJpeg. Empty: 0.
    int (*saveTexture)(RenderTexture* texture, const char* fileName);

    // Renderer, skeletons (none needs a device). A new skeleton parsed from
    // a skeleton text file of length bytes; null when the file is refused.
    // Empty: null.
    Skeleton* (*parseSkeleton)(const char* text, int length);
    // Skeleton::release and the skeleton's deletion, its pose-cache entries
    // going with it; never null. Empty: nothing.
    void (*deleteSkeleton)(Skeleton* skeleton);
    // The number of bones, and the name of bone i (below that number).
    // Empty: 0, and "".
    int (*skeletonBoneCount)(Skeleton* skeleton);
    const char* (*skeletonBoneName)(Skeleton* skeleton, int bone);
    // Skeleton::addIkChain: the chain's index, -1 when it cannot be stored.
    // Empty: 0.
    int (*addIkChain)(Skeleton* skeleton, const char* name, const char* endBone, int length,
                      const Vector3& offset);
    // Skeleton::buildIkChains: the chain table, null without chains. Empty: null.
    IkChains* (*buildIkChains)(Skeleton* skeleton);
    // IkChains::setTarget, IkChains::clearTargets, and IkChains::solve (the
    // iterations run). Empty: nothing, nothing, 0.
    void (*setIkTarget)(IkChains* chains, int chain, const Vector3& position);
    void (*clearIkTargets)(IkChains* chains);
    int (*solveIk)(IkChains* chains, Pose* pose, SkeletonInstance* instance);

    // Renderer, poses and skeleton instances. A skeleton instance attached
    // to the skeleton, and a rest pose of it; null when they cannot be made.
    // Empty: null.
    SkeletonInstance* (*createSkeletonInstance)(Skeleton* skeleton);
    Pose* (*createRestPose)(Skeleton* skeleton);
    // Their deletion; never null. Empty: nothing.
    void (*deleteSkeletonInstance)(SkeletonInstance* instance);
    void (*deletePose)(Pose* pose);
    // Pose::setWeights and Pose::blend (into pose, by other). Empty: nothing.
    void (*setPoseWeights)(Pose* pose, float weight);
    void (*blendPose)(Pose* pose, const Pose* other);
    // SkeletonInstance::setOverride, clearOverrides and computeBones.
    // Empty: nothing.
    void (*setBoneOverride)(SkeletonInstance* instance, int bone, const Matrix4& matrix);
    void (*clearBoneOverrides)(SkeletonInstance* instance);
    void (*computeBones)(SkeletonInstance* instance, const Pose* pose);
    // The world matrix of bone i of the instance (below its bone count); null
    // for any other i. Empty: null.
    const Matrix4* (*instanceBoneMatrix)(SkeletonInstance* instance, int bone);

    // Renderer, clips. A new clip parsed from a clip file; null when the file
    // is refused. Empty: null.
    AnimClip* (*parseClip)(const std::uint8_t* bytes, int size);
    // AnimClip::release and the clip's deletion; never null. Empty: nothing.
    void (*deleteClip)(AnimClip* clip);
    // AnimClip::duration. Empty: 0.
    float (*clipDuration)(AnimClip* clip);
    // AnimClip::sample at time into pose through the channel map of the pair
    // (rnd_bind_clip); 0 when the pair has no map. Empty: 0.
    int (*sampleClip)(Skeleton* skeleton, AnimClip* clip, Pose* pose, float weight, float time);

    // Renderer, the skinned-pose cache: evaluated bone matrices of a clip on
    // one skeleton at a normalised clip time. The matrices (one a bone of the
    // skeleton) of an entry for (animation id, skeleton) within 0.05 of t;
    // null when there is none or no cache. Empty: null.
    const Matrix4* (*findCachedPose)(std::uint32_t animation, const Skeleton* skeleton, float t);
    // Stores the instance's bone matrices under (animation id, skeleton, t).
    // Empty: nothing.
    void (*storeCachedPose)(std::uint32_t animation, const Skeleton* skeleton, float t,
                            SkeletonInstance* instance);

    // Renderer, particle emitters. A new emitter of maxCount particles with
    // its quad size, its setting and the mesh section it copies; now is the
    // physics world time. Empty: null.
    ParticleEmitter* (*createEmitter)(int maxCount, float quadWidth, float quadHeight, int setting,
                                      int section, float now);
    // ParticleEmitter::advance to now, drawing into the owner's mesh when
    // given; 1 when the emitter is finished. Empty: 0.
    int (*advanceEmitter)(ParticleEmitter* emitter, Mesh* mesh, float now);
    // ParticleEmitter::detach from the owner's mesh (null: none), then the
    // emitter's deletion; never null. Empty: nothing.
    void (*deleteEmitter)(ParticleEmitter* emitter, Mesh* mesh);

    // Physics: the physics world's time in seconds. Empty: 0.
    float (*physicsTime)();

    // World, the game-side handle operations. The game object's native type
    // re-parents it (setParent, slot 7) under newParent; 1 when called.
    // Empty: 0.
    int (*setObjectParent)(ResourceRef& object, ResourceRef& newParent);
    // GameWorld::queueDestroy; 1 when queued. Empty: 0.
    int (*queueDestroy)(ResourceRef& object);
    // Posts the text event code with text (copied) to the object target
    // names, delivered later on the game thread, outside the update that
    // posts it: a clip entry's event when its playback passes the event's
    // time. Empty: nothing.
    void (*postTextEvent)(const ResourceRef& target, int code, const char* text);
};

// The one table of the resource engine's upward calls; all entries start empty.
extern ResourceServices res_services;
