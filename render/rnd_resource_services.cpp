#include "render/rnd_resource_services.h"

#include "render/Mesh.h"
#include "render/MeshSection.h"
#include "render/MeshSubset.h"
#include "render/RenderObjectLink.h"
#include "render/RenderSystem.h"
#include "render/RenderTexture.h"
#include "render/rnd_bind_clip.h"
#include "render/rnd_material_bytes.h"
#include "render/rnd_statistics.h"
#include "resources/ResourceServices.h"
#include "resources/ViewportResource.h"

namespace {

std::uint32_t mesh_vertex_count() {
    return rnd_statistics.meshVertices;
}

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

MeshSection* add_mesh_section(Mesh* mesh, int version, const std::uint8_t* bytes, int available,
                              int skinned, ResourceMeshHeader* read) {
    MeshMaterial material = {};
    material.setDefaults();
    if (version == 3) {
        int size = material.readHeader(bytes, available);
        if (size < 4 || size > available) {
            return nullptr;
        }
        read->headerSize = size;
        read->vertexSize = material.vertexSize;
    } else {
        read->headerSize = version == 1 ? 56 : 52;
        read->vertexSize = RND_OLD_VERTEX_SIZE;
    }
    bool plain = skinned == 0 &&
                 (read->vertexSize == 44 || (material.flags & RND_MATERIAL_AS_STAGES_STAND) != 0);
    return CM_Addsection(mesh, RND_SECTION_FLAGS, material, plain ? RND_VF_MESH : RND_VF_SKINNED,
                         RND_INDEX_16, skinned != 0 ? RND_SKINNED_LIMIT : 0, 0);
}

int add_mesh_subset(MeshSection* section, const ResourceMeshVertex* vertices, int vertexCount,
                    const std::uint32_t* indices, int indexCount) {
    MeshSubset* subset = CMS_Addsubset(section, vertexCount, indexCount, 0);
    if (subset == nullptr) {
        return 0;
    }
    if (CMS_Firstvertex(subset) != 0) {
        const ResourceMeshVertex* v = vertices;
        do {
            MeshVertex& current = section->current;
            for (int k = 0; k < 3; ++k) {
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

void release_mesh(Mesh* mesh) {
    CM_Release(mesh);
    delete mesh;
}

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

void add_viewport(Resource* record, ViewportData* data) {
    ResourceRef handle;
    handle.bind(record);
    rnd_system.addViewportFor(handle, data);
}

void delete_view(DualListNode* object) {
    RenderViewport::deleteView(static_cast<RenderObjectLink*>(object)->owner);
}

void system_fog(ResourceFog* fog) {
    const RenderFog& own = rnd_system.fog();
    fog->start = own.start;
    fog->end = own.end;
    fog->colour = own.colour;
}

} // namespace

void rnd_install_resource_services() {
    res_services.meshVertexCount = mesh_vertex_count;
    res_services.textureMemoryBytes = texture_memory_bytes;
    res_services.addViewport = add_viewport;
    res_services.deleteView = delete_view;
    res_services.systemFog = system_fog;
    rnd_install_object_services();
}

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
}

void rnd_remove_resource_services() {
    res_services.meshVertexCount = nullptr;
    res_services.textureMemoryBytes = nullptr;
    res_services.addViewport = nullptr;
    res_services.deleteView = nullptr;
    res_services.systemFog = nullptr;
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
}

void rnd_install_binding_cache_services() {
    res_services.createAnimationBindingCache = rnd_create_binding_cache;
    res_services.freeAnimationBindingCache = rnd_free_binding_cache;
}

void rnd_remove_binding_cache_services() {
    res_services.createAnimationBindingCache = nullptr;
    res_services.freeAnimationBindingCache = nullptr;
}
