#pragma once

#include "platform/DualList.h"
#include "resources/Resource.h"
#include "resources/ResourceData.h"

#include <cstdint>

struct Bound;

// The slot through which a viewport's renderer objects are chained in its
// object list; the render system keeps its own lists of them in the other.
constexpr int RES_VIEW_LIST_SLOT = 0;

// The data object of a viewport: a rectangle of the screen in fractions of
// its size, a drawing priority, and the render system's objects made for it.
class ViewportData : public ResourceData {
public:
    uint32_t reserved = 0;
    int priority = 0;
    float left = 0.0f;
    float top = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
    DualList objects; // renderer objects, through RES_VIEW_LIST_SLOT
};

// A viewport (UC_VIEWPORT): loading reads "priority", "left", "top", "width"
// and "height" and registers the record with the render system, which adds
// its viewport object to the data's list (detail 1.0 with a description, 0.0
// without, registered either way); unloading deletes every object of the
// list through the render system. Game thread only.
class ViewportResource : public Resource {
public:
    explicit ViewportResource(const ResourceDescriptor& descriptor);
    ~ViewportResource() override;

    ResourceData* getData(float) override { return &data; }
    int unload(int mode) override;
    float load(const void* bytes, float value) override;

    ViewportData data;
};

// The factory of UC_VIEWPORT.
Resource* res_make_viewport(const ResourceDescriptor& descriptor, const Bound* bound,
                            uint32_t extra);
