/*
 * Turns a viewport description into a screen rectangle and a priority, passes the record and its
 * data to the render system, and on unload empties the list of objects made for it. That list is
 * shared: the render system adds to it, and unload takes objects out until none is left. A missing
 * service skips only its own step, and the loaded state changes regardless.
 */
#include "resources/ViewportResource.h"

#include "platform/sys_text.h"
#include "resources/ResourceDescription.h"
#include "resources/ResourceServices.h"

ViewportResource::ViewportResource(const ResourceDescriptor& descriptor) : Resource(&descriptor) {}

ViewportResource::~ViewportResource() {
    if (isLoaded()) {
        ViewportResource::unload(0);
    }
}

float ViewportResource::load(const void* bytes, float value) {
    (void)value;
    if (isLoaded()) {
        detail = 1.0f;
        return 1.0f;
    }
    ResourceDescription::forEachKey(bytes, dataLength, [&](const char* line, char* key) {
        if (ResourceDescription::isKey(key, "priority")) {
            // The first word is scanned into key again just to step over it; key has already been
            // compared by then.
            sys_sscanf(line, "%s %d", key, &data.priority);
        } else if (ResourceDescription::isKey(key, "left")) {
            sys_sscanf(line, "%s %f", key, &data.left);
        } else if (ResourceDescription::isKey(key, "top")) {
            sys_sscanf(line, "%s %f", key, &data.top);
        } else if (ResourceDescription::isKey(key, "width")) {
            sys_sscanf(line, "%s %f", key, &data.width);
        } else if (ResourceDescription::isKey(key, "height")) {
            sys_sscanf(line, "%s %f", key, &data.height);
        }
    });
    // Registered after the description is read, so the render system receives the final rectangle.
    // A key that was not given keeps its earlier value, at first that of the whole screen (0, 0,
    // 1, 1).
    if (res_services.addViewport != nullptr) {
        res_services.addViewport(this, &data);
    }
    detail = bytes != nullptr ? 1.0f : 0.0f;
    setLoaded(1);
    return detail;
}

int ViewportResource::unload(int mode) {
    (void)mode;
    if (!isLoaded()) {
        return 0;
    }
    while (DualListNode* object = data.objects.first(RES_VIEW_LIST_SLOT)) {
        if (res_services.deleteView != nullptr) {
            res_services.deleteView(object);
        }
        // An object the renderer left in the list is only taken out of it.
        if (data.objects.first(RES_VIEW_LIST_SLOT) == object) {
            // Without this the loop would meet the same object forever. It is touched only while
            // still first in the list, as deleteView may have destroyed it.
            object->unlinkSlot(RES_VIEW_LIST_SLOT);
        }
    }
    detail = 0.0f;
    setLoaded(0);
    return 0;
}

Resource* res_make_viewport(const ResourceDescriptor& descriptor, const Bound* bound,
                            uint32_t extra) {
    (void)bound;
    (void)extra;
    return new ViewportResource(descriptor);
}
