#include "render/rnd_resource_services.h"

#include "render/RenderObjectLink.h"
#include "render/RenderSystem.h"
#include "render/rnd_bind_clip.h"
#include "render/rnd_statistics.h"
#include "resources/ResourceServices.h"
#include "resources/ViewportResource.h"

namespace {

std::uint32_t mesh_vertex_count() {
    return rnd_statistics.meshVertices;
}

std::uint32_t texture_memory_bytes() {
    return rnd_statistics.textureBytes;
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
}

void rnd_remove_resource_services() {
    res_services.meshVertexCount = nullptr;
    res_services.textureMemoryBytes = nullptr;
    res_services.addViewport = nullptr;
    res_services.deleteView = nullptr;
    res_services.systemFog = nullptr;
}

void rnd_install_binding_cache_services() {
    res_services.createAnimationBindingCache = rnd_create_binding_cache;
    res_services.freeAnimationBindingCache = rnd_free_binding_cache;
}

void rnd_remove_binding_cache_services() {
    res_services.createAnimationBindingCache = nullptr;
    res_services.freeAnimationBindingCache = nullptr;
}
