#pragma once

#include "resources/InstanceResource.h"
#include "resources/RenderInstanceData.h"

#include <cstdint>

struct Bound;

// A render instance (UC_IRENDER): one visible, audible or viewing thing placed
// in the world by its named bones, of a render type (object, camera, light,
// microphone or sound). Description keys: "rendertype" and "animation"
// (package ids, translated) and "bone" (the k-th line sets "bone%02d": the id
// attached as it stands, then the 16 values of the local matrix row by row).
// Counts as a live render instance while loaded. The update pass settles
// unattached bones; the world-tree update animates and moves the bound to the
// reference bone. Game thread only.
class RenderInstanceResource : public InstanceResource {
public:
    RenderInstanceResource(const ResourceDescriptor& descriptor, const Bound* bound);
    // As a forced unload when loaded.
    ~RenderInstanceResource() override;

    ResourceData* getData(float) override { return &data; }
    int isUpdateable() override { return 1; }
    // The detail through the instance's level-of-detail factors.
    void requestDetail(float value) override;
    // Kept (1) when not forced and RIF_UNREPRODUCABLE; else everything the
    // data holds goes and the record is unloaded (0).
    int unload(int mode) override;
    float load(const void* bytes, float value) override;
    int update(float value, T_List* deferred) override;
    void updateWorldTreeNode() override;
    int isIkDriven() override { return data.ikTargets.isEmpty() ? 0 : 1; }

    // Loaded at detail 1.0 and counted, for a record made at run time.
    void setLoadedNow();

    RenderInstanceData data;

private:
    void readDescription(const void* bytes);
};

// The data of the render instance the handle names, acquired with flags
// (ACQ_SELF added), detail 1.0 and c; null while not loaded and for other
// records.
RenderInstanceData* res_acquire_render_instance(ResourceRef& handle, std::uint32_t flags, float c);

// The factory of UC_IRENDER.
Resource* res_make_render_instance(const ResourceDescriptor& descriptor, const Bound* bound,
                                   std::uint32_t extra);
