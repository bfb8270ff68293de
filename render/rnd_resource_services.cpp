/*
 * Fills and clears the function table res_services, through which resource code reaches the
 * renderer. Many functions here are thin adapters that pass their arguments to a mesh call, an
 * object's method or rnd_system; others check an index, turn a failed parse into null or keep the
 * pose cache in step with the skeletons. The installers nest: the resource one calls the object
 * one, which calls the animation one, while the binding cache entries are handled apart. Textures,
 * skeletons, instances, clips and emitters made here belong to the caller until passed to the
 * matching delete function.
 */
#include "render/rnd_resource_services.h"

#include "render/AnimClip.h"
#include "render/CameraView.h"
#include "render/IkChains.h"
#include "render/Mesh.h"
#include "render/MeshSection.h"
#include "render/MeshSubset.h"
#include "render/ParticleEmitter.h"
#include "render/Pose.h"
#include "render/RenderObjectLink.h"
#include "render/RenderSystem.h"
#include "render/RenderTexture.h"
#include "render/Skeleton.h"
#include "render/SkeletonInstance.h"
#include "render/rnd_bind_clip.h"
#include "render/rnd_material_bytes.h"
#include "render/rnd_pose_cache.h"
#include "render/rnd_statistics.h"
#include "resources/ResourceServices.h"
#include "resources/ViewportResource.h"

namespace {

std::uint32_t mesh_vertex_count() {
    return rnd_statistics.meshVertices;
}

// Render targets are counted apart from ordinary textures in the statistics, so the total needs
// both.
std::uint32_t texture_memory_bytes() {
    return rnd_statistics.textureBytes + rnd_statistics.renderTargetBytes;
}

// The mesh file's batch limit of skinned meshes.
constexpr int RND_SKINNED_LIMIT = 1024;
// The vertex record size of versions 1 and 2.
constexpr int RND_OLD_VERTEX_SIZE = 52;

Mesh* create_mesh() {
    return CM_Init(RND_SECTION_FLAGS, RND_VF_SKINNED, RND_INDEX_16);
}

// Adds a section described by one header of a mesh file. Version 3 reads the material and both
// sizes from the bytes; other versions never look at the bytes and keep the default material with
// fixed sizes. *read receives the header size and the vertex record size. When a header is
// refused, *read is left untouched and no section is added.
MeshSection* add_mesh_section(Mesh* mesh, int version, const std::uint8_t* bytes, int available,
                              int skinned, ResourceMeshHeader* read) {
    MeshMaterial material = {};
    material.setDefaults();
    if (version == 3) {
        int size = material.readHeader(bytes, available);
        // The header begins with its own 4-byte size, so a smaller value cannot be a header, and a
        // larger one than the input holds would run past its end. With 100 bytes available, a size
        // of 136 is refused.
        if (size < 4 || size > available) {
            return nullptr;
        }
        read->headerSize = size;
        read->vertexSize = material.vertexSize;
    } else {
        // Version 1 gives a 56-byte header and version 2 a 52-byte one; both use the same vertex
        // record size.
        read->headerSize = version == 1 ? 56 : 52;
        read->vertexSize = RND_OLD_VERTEX_SIZE;
    }
    // Decides the vertex format. An unskinned section with 44-byte records gets RND_VF_MESH; one
    // with 52-byte records gets RND_VF_SKINNED unless the material flag is set. A skinned section
    // gets RND_VF_SKINNED whatever its record size.
    bool plain = skinned == 0 &&
                 (read->vertexSize == 44 || (material.flags & RND_MATERIAL_AS_STAGES_STAND) != 0);
    // The batch limit is passed for skinned sections only; a 0 goes in its place for the rest,
    // including unskinned ones that use the skinned format.
    return CM_Addsection(mesh, RND_SECTION_FLAGS, material, plain ? RND_VF_MESH : RND_VF_SKINNED,
                         RND_INDEX_16, skinned != 0 ? RND_SKINNED_LIMIT : 0, 0);
}

// Adds one subset and fills it through the section's scratch vertex and index, which are
// overwritten. The arrays must hold vertexCount and indexCount elements, since the loops stop on
// the subset's cursor and not on a check of the arrays. The result is 0 only when no subset could
// be added.
int add_mesh_subset(MeshSection* section, const ResourceMeshVertex* vertices, int vertexCount,
                    const std::uint32_t* indices, int indexCount) {
    MeshSubset* subset = CMS_Addsubset(section, vertexCount, indexCount, 0);
    if (subset == nullptr) {
        return 0;
    }
    // The do loop handles a vertex before it tests for the next, so it may start only if the
    // cursor found a first one.
    if (CMS_Firstvertex(subset) != 0) {
        const ResourceMeshVertex* v = vertices;
        do {
            MeshVertex& current = section->current;
            for (int k = 0; k < 3; ++k) {
                // Positions are copied as given, without the factor of 10 that rnd_poly_vertex
                // applies, so any scaling must be done before this call.
                current.position[k] = v->position[k];
                current.normal[k] = v->normal[k];
                current.texture[k][0] = v->uv[k][0];
                current.texture[k][1] = v->uv[k][1];
            }
            current.diffuse = v->colour;
            current.specular = 0;
            current.weights[0] = v->weights[0];
            current.weights[1] = v->weights[1];
            ++v;
        } while (CMS_Nextvertex(subset) != 0);
    }
    // Indices follow the same pattern as the vertices, with currentIndex as the scratch. They are
    // stored unshifted, so they must already be in the numbering the subset expects.
    if (CMS_Firstindex(subset) != 0) {
        const std::uint32_t* index = indices;
        do {
            section->currentIndex = *index++;
        } while (CMS_Nextindex(subset) != 0);
    }
    CMS_Setdirty(subset);
    return 1;
}

void build_mesh(Mesh* mesh) {
    CM_Build(mesh);
}

int mesh_needs_build(Mesh* mesh) {
    return CM_Countdirty(mesh);
}

Mesh* duplicate_mesh(Mesh* mesh) {
    return CM_Duplicate(mesh);
}

// Ends the mesh in two steps: CM_Release works on the object while it still exists, then the
// object itself is deleted. The pointer is dead afterwards.
void release_mesh(Mesh* mesh) {
    CM_Release(mesh);
    delete mesh;
}

// Gives 0 for a null or empty file name or when the file cannot be opened, and 1 once CM_Write has
// gone through all sections.
int write_mesh(Mesh* mesh, const char* fileName) {
    return CM_Write(mesh, fileName);
}

RenderTexture* create_texture(int kind, int flags) {
    return new RenderTexture(kind, static_cast<std::uint32_t>(flags));
}

float request_texture_detail(RenderTexture* texture, const char* fileName, float detail,
                             int background) {
    return texture->requestDetail(fileName, detail, background);
}

float texture_next_level_detail(RenderTexture* texture) {
    return texture->nextLevelDetail();
}

RenderTexture* clone_texture(RenderTexture* texture) {
    return texture->clone();
}

void copy_texture(RenderTexture* texture, RenderTexture* source) {
    texture->copyFrom(source);
}

// Switches in either direction. Only making a target can report failure, through
// makeRenderTarget's result; going back always answers 1.
int switch_texture_target(RenderTexture* texture, int renderTarget) {
    if (renderTarget != 0) {
        return texture->makeRenderTarget();
    }
    texture->releaseRenderTarget();
    return 1;
}

void delete_texture(RenderTexture* texture) {
    delete texture;
}

int save_texture(RenderTexture* texture, const char* fileName) {
    return texture->saveJpeg(fileName);
}

// Wraps the record in a local ResourceRef because addViewportFor takes a handle, not a bare
// record. The handle lives only until this function returns.
void add_viewport(Resource* record, ViewportData* data) {
    ResourceRef handle;
    handle.bind(record);
    rnd_system.addViewportFor(handle, data);
}

// The cast is unchecked, so the node must really be part of a RenderObjectLink; any other
// DualListNode would give a meaningless owner.
void delete_view(DualListNode* object) {
    RenderViewport::deleteView(static_cast<RenderObjectLink*>(object)->owner);
}

// Copies the fog values out, so a later change to the system fog does not reach a ResourceFog
// filled earlier.
void system_fog(ResourceFog* fog) {
    const RenderFog& own = rnd_system.fog();
    fog->start = own.start;
    fog->end = own.end;
    fog->colour = own.colour;
}

// Parses into a fresh skeleton and gives it to the caller. If parse answers 0, the partly filled
// object is deleted here and null is returned, so the caller has nothing to clean up.
Skeleton* parse_skeleton(const char* text, int length) {
    Skeleton* skeleton = new Skeleton();
    if (skeleton->parse(text, length) == 0) {
        delete skeleton;
        return nullptr;
    }
    return skeleton;
}

// Cached poses are keyed by the skeleton's address. They are dropped before the delete because a
// later skeleton could be allocated at the same address and would then match the old matrices.
void delete_skeleton(Skeleton* skeleton) {
    if (rnd_pose_cache != nullptr) {
        rnd_pose_cache->forget(skeleton);
    }
    delete skeleton;
}

int skeleton_bone_count(Skeleton* skeleton) {
    return skeleton->boneCount;
}

// A bone number out of range and a bone without a name both give a string literal, so the result
// is never null. Otherwise the text belongs to the skeleton and must not be used after it is
// deleted.
const char* skeleton_bone_name(Skeleton* skeleton, int bone) {
    if (bone < 0 || bone >= skeleton->boneCount || skeleton->bones[bone].name == nullptr) {
        return "";
    }
    return skeleton->bones[bone].name;
}

int add_ik_chain(Skeleton* skeleton, const char* name, const char* endBone, int length,
                 const Vector3& offset) {
    return skeleton->addIkChain(name, endBone, length, offset);
}

IkChains* build_ik_chains(Skeleton* skeleton) {
    return skeleton->buildIkChains();
}

void set_ik_target(IkChains* chains, int chain, const Vector3& position) {
    chains->setTarget(chain, position);
}

void clear_ik_targets(IkChains* chains) {
    chains->clearTargets();
}

// Both pose and instance are dereferenced for the call, so neither may be null.
int solve_ik(IkChains* chains, Pose* pose, SkeletonInstance* instance) {
    return chains->solve(*pose, *instance);
}

// Follows the same rule as parse_skeleton: if the skeleton cannot be attached, the new instance is
// deleted and the caller gets null.
SkeletonInstance* create_skeleton_instance(Skeleton* skeleton) {
    SkeletonInstance* instance = new SkeletonInstance();
    if (instance->attachSkeleton(skeleton) == 0) {
        delete instance;
        return nullptr;
    }
    return instance;
}

Pose* create_rest_pose(Skeleton* skeleton) {
    return skeleton->createRestPose();
}

void delete_skeleton_instance(SkeletonInstance* instance) {
    delete instance;
}

void delete_pose(Pose* pose) {
    delete pose;
}

void set_pose_weights(Pose* pose, float weight) {
    pose->setWeights(weight);
}

void blend_pose(Pose* pose, const Pose* other) {
    pose->blend(*other);
}

void set_bone_override(SkeletonInstance* instance, int bone, const Matrix4& matrix) {
    instance->setOverride(bone, matrix);
}

void clear_bone_overrides(SkeletonInstance* instance) {
    instance->clearOverrides();
}

void compute_bones(SkeletonInstance* instance, const Pose* pose) {
    instance->computeBones(*pose);
}

// Points into the instance's own bone data, so the matrix must not be freed by the caller or used
// after the instance is deleted. With 40 bones, numbers 0 to 39 are valid, and -1 or 40 gives
// null.
const Matrix4* instance_bone_matrix(SkeletonInstance* instance, int bone) {
    if (bone < 0 || bone >= instance->boneCount()) {
        return nullptr;
    }
    return &instance->bones[bone].world;
}

// The caller owns the returned clip; a failed parse leaves nothing behind and gives null.
AnimClip* parse_clip(const std::uint8_t* bytes, int size) {
    AnimClip* clip = new AnimClip();
    if (clip->parse(bytes, size) == 0) {
        delete clip;
        return nullptr;
    }
    return clip;
}

void delete_clip(AnimClip* clip) {
    delete clip;
}

float clip_duration(AnimClip* clip) {
    return clip->duration();
}

// Sampling needs a channel map that ties this clip to this skeleton, which rnd_bind_clip supplies.
// Without one the result is 0 and the pose is not touched.
int sample_clip(Skeleton* skeleton, AnimClip* clip, Pose* pose, float weight, float time) {
    const ChannelMap* map = rnd_bind_clip(skeleton, clip);
    if (map == nullptr) {
        return 0;
    }
    clip->sample(*pose, map, weight, time);
    return 1;
}

// Null means either a miss or that there is no cache, and in both cases the pose has to be
// evaluated. The matrices stay the cache's and are valid until the skeleton is forgotten or the
// cache is destroyed.
const Matrix4* find_cached_pose(std::uint32_t animation, const Skeleton* skeleton, float t) {
    return rnd_pose_cache != nullptr ? rnd_pose_cache->find(animation, skeleton, t) : nullptr;
}

// Copies the instance's world matrices into a new cache entry, so the instance may change
// afterwards. It does not look for an existing entry: storing the same key twice keeps both, which
// makes a find_cached_pose miss the natural condition for calling it.
void store_cached_pose(std::uint32_t animation, const Skeleton* skeleton, float t,
                       SkeletonInstance* instance) {
    int count = instance->boneCount();
    // An entry must hold one matrix for each bone of its skeleton. If the instance has 40 bones
    // and the skeleton 41, nothing is stored.
    if (rnd_pose_cache == nullptr || count <= 0 || count != skeleton->boneCount) {
        return;
    }
    Matrix4* matrices = rnd_pose_cache->store(animation, skeleton, t, count);
    for (int i = 0; matrices != nullptr && i < count; ++i) {
        matrices[i] = instance->bones[i].world;
    }
}

ParticleEmitter* create_emitter(int maxCount, float quadWidth, float quadHeight, int setting,
                                int section, float now) {
    return new ParticleEmitter(maxCount, quadWidth, quadHeight, setting, section, now);
}

int advance_emitter(ParticleEmitter* emitter, Mesh* mesh, float now) {
    return emitter->advance(mesh, now);
}

// The mesh may be null, in which case there is nothing to detach from. Otherwise detach comes
// first, while the emitter still exists.
void delete_emitter(ParticleEmitter* emitter, Mesh* mesh) {
    if (mesh != nullptr) {
        emitter->detach(mesh);
    }
    delete emitter;
}

// Picking walks the render system's viewports and views as they stand.
RenderViewport* next_viewport_top_down(RenderViewport* viewport) {
    return rnd_system.nextViewportTopDown(viewport);
}

// The last two values are a size, not a corner: a rect of 100, 50, 640, 480 has its right edge at
// 740 and its bottom at 530.
void viewport_rect(RenderViewport* viewport, float rect[4]) {
    rect[0] = viewport->left;
    rect[1] = viewport->top;
    rect[2] = viewport->width;
    rect[3] = viewport->height;
}

CameraView* last_camera_view(RenderViewport* viewport) {
    return RenderSystem::lastCameraView(viewport);
}

CameraView* prev_camera_view(CameraView* view) {
    return RenderSystem::prevCameraView(view);
}

void screen_to_world(CameraView* view, Vector3* out, const Vector3& screen) {
    RenderSystem::screenToWorld(view, out, screen);
}

// The address is that of the view's own member, so it is valid only as long as the view, and
// writing through it changes the view.
ResourceRef* camera_view_world_root(CameraView* view) {
    return &view->worldRoot;
}

} // namespace

// Only assigns table entries and creates nothing, so calling it again is harmless. An entry added
// here also needs its line in rnd_remove_animation_services, or it would stay set after removal.
void rnd_install_animation_services() {
    res_services.parseSkeleton = parse_skeleton;
    res_services.deleteSkeleton = delete_skeleton;
    res_services.skeletonBoneCount = skeleton_bone_count;
    res_services.skeletonBoneName = skeleton_bone_name;
    res_services.addIkChain = add_ik_chain;
    res_services.buildIkChains = build_ik_chains;
    res_services.setIkTarget = set_ik_target;
    res_services.clearIkTargets = clear_ik_targets;
    res_services.solveIk = solve_ik;
    res_services.createSkeletonInstance = create_skeleton_instance;
    res_services.createRestPose = create_rest_pose;
    res_services.deleteSkeletonInstance = delete_skeleton_instance;
    res_services.deletePose = delete_pose;
    res_services.setPoseWeights = set_pose_weights;
    res_services.blendPose = blend_pose;
    res_services.setBoneOverride = set_bone_override;
    res_services.clearBoneOverrides = clear_bone_overrides;
    res_services.computeBones = compute_bones;
    res_services.instanceBoneMatrix = instance_bone_matrix;
    res_services.parseClip = parse_clip;
    res_services.deleteClip = delete_clip;
    res_services.clipDuration = clip_duration;
    res_services.sampleClip = sample_clip;
    res_services.findCachedPose = find_cached_pose;
    res_services.storeCachedPose = store_cached_pose;
    res_services.createEmitter = create_emitter;
    res_services.advanceEmitter = advance_emitter;
    res_services.deleteEmitter = delete_emitter;
}

void rnd_remove_animation_services() {
    // Each entry goes back to the value it has in a freshly initialised table, so any default the
    // structure gives a member is restored, where a plain null would erase it.
    ResourceServices empty = {};
    res_services.parseSkeleton = empty.parseSkeleton;
    res_services.deleteSkeleton = empty.deleteSkeleton;
    res_services.skeletonBoneCount = empty.skeletonBoneCount;
    res_services.skeletonBoneName = empty.skeletonBoneName;
    res_services.addIkChain = empty.addIkChain;
    res_services.buildIkChains = empty.buildIkChains;
    res_services.setIkTarget = empty.setIkTarget;
    res_services.clearIkTargets = empty.clearIkTargets;
    res_services.solveIk = empty.solveIk;
    res_services.createSkeletonInstance = empty.createSkeletonInstance;
    res_services.createRestPose = empty.createRestPose;
    res_services.deleteSkeletonInstance = empty.deleteSkeletonInstance;
    res_services.deletePose = empty.deletePose;
    res_services.setPoseWeights = empty.setPoseWeights;
    res_services.blendPose = empty.blendPose;
    res_services.setBoneOverride = empty.setBoneOverride;
    res_services.clearBoneOverrides = empty.clearBoneOverrides;
    res_services.computeBones = empty.computeBones;
    res_services.instanceBoneMatrix = empty.instanceBoneMatrix;
    res_services.parseClip = empty.parseClip;
    res_services.deleteClip = empty.deleteClip;
    res_services.clipDuration = empty.clipDuration;
    res_services.sampleClip = empty.sampleClip;
    res_services.findCachedPose = empty.findCachedPose;
    res_services.storeCachedPose = empty.storeCachedPose;
    res_services.createEmitter = empty.createEmitter;
    res_services.advanceEmitter = empty.advanceEmitter;
    res_services.deleteEmitter = empty.deleteEmitter;
}

// Sets the entries for statistics, viewports, views and fog, then calls the object installer, so
// this one call also brings in the mesh, texture and animation entries.
void rnd_install_resource_services() {
    res_services.meshVertexCount = mesh_vertex_count;
    res_services.textureMemoryBytes = texture_memory_bytes;
    res_services.addViewport = add_viewport;
    res_services.deleteView = delete_view;
    res_services.systemFog = system_fog;
    res_services.nextViewportTopDown = next_viewport_top_down;
    res_services.viewportRect = viewport_rect;
    res_services.lastCameraView = last_camera_view;
    res_services.prevCameraView = prev_camera_view;
    res_services.screenToWorld = screen_to_world;
    res_services.cameraViewWorldRoot = camera_view_world_root;
    rnd_install_object_services();
}

// Ends by installing the animation entries as well, so a caller that uses only this function still
// gets skeletons, clips, emitters and the pose cache calls.
void rnd_install_object_services() {
    res_services.createMesh = create_mesh;
    res_services.addMeshSection = add_mesh_section;
    res_services.addMeshSubset = add_mesh_subset;
    res_services.buildMesh = build_mesh;
    res_services.meshNeedsBuild = mesh_needs_build;
    res_services.duplicateMesh = duplicate_mesh;
    res_services.releaseMesh = release_mesh;
    res_services.writeMesh = write_mesh;
    res_services.createTexture = create_texture;
    res_services.requestTextureDetail = request_texture_detail;
    res_services.textureNextLevelDetail = texture_next_level_detail;
    res_services.cloneTexture = clone_texture;
    res_services.copyTexture = copy_texture;
    res_services.switchTextureTarget = switch_texture_target;
    res_services.deleteTexture = delete_texture;
    res_services.saveTexture = save_texture;
    rnd_install_animation_services();
}

// Undoes both the resource and the object installer in one body, as there is no separate remover
// for the object entries. These are set to null directly, and the animation entries are left to
// their own remover. The two binding cache entries are not touched.
void rnd_remove_resource_services() {
    res_services.meshVertexCount = nullptr;
    res_services.textureMemoryBytes = nullptr;
    res_services.addViewport = nullptr;
    res_services.deleteView = nullptr;
    res_services.systemFog = nullptr;
    res_services.nextViewportTopDown = nullptr;
    res_services.viewportRect = nullptr;
    res_services.lastCameraView = nullptr;
    res_services.prevCameraView = nullptr;
    res_services.screenToWorld = nullptr;
    res_services.cameraViewWorldRoot = nullptr;
    res_services.createMesh = nullptr;
    res_services.addMeshSection = nullptr;
    res_services.addMeshSubset = nullptr;
    res_services.buildMesh = nullptr;
    res_services.meshNeedsBuild = nullptr;
    res_services.duplicateMesh = nullptr;
    res_services.releaseMesh = nullptr;
    res_services.writeMesh = nullptr;
    res_services.createTexture = nullptr;
    res_services.requestTextureDetail = nullptr;
    res_services.textureNextLevelDetail = nullptr;
    res_services.cloneTexture = nullptr;
    res_services.copyTexture = nullptr;
    res_services.switchTextureTarget = nullptr;
    res_services.deleteTexture = nullptr;
    res_services.saveTexture = nullptr;
    rnd_remove_animation_services();
}

// These two stay outside the chain of installers above, so the render system's install and remove
// calls leave them in place.
void rnd_install_binding_cache_services() {
    res_services.createAnimationBindingCache = rnd_create_binding_cache;
    res_services.freeAnimationBindingCache = rnd_free_binding_cache;
}

void rnd_remove_binding_cache_services() {
    res_services.createAnimationBindingCache = nullptr;
    res_services.freeAnimationBindingCache = nullptr;
}
