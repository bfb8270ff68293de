/*
 * Makes a viewport record under the parent with the given id, marks it loaded with detail 1 and
 * fills in its priority and rectangle.
 */
#include "resources/ResourceServices.h"
#include "resources/ViewportResource.h"
#include "resources/res_create.h"
#include "resources/res_create_common.h"
#include "resources/res_types.h"

Resource* res_create_viewport(uint32_t parentId, int priority, float left, float top, float width,
                              float height) {
    ResourceDescriptor descriptor;
    descriptor.type = UC_VIEWPORT;
    Resource* made = res_create_record_under_id(parentId, descriptor, "_viewport", nullptr);
    if (made == nullptr) {
        return nullptr;
    }
    auto* record = static_cast<ViewportResource*>(made);
    record->setLoaded(1);
    record->detail = 1.0f;
    record->data.priority = priority;
    record->data.left = left;
    record->data.top = top;
    record->data.width = width;
    record->data.height = height;
    // Announced last, so that the service sees the finished rectangle and priority; without the
    // service the record is still returned.
    if (res_services.addViewport != nullptr) {
        res_services.addViewport(record, &record->data);
    }
    return record;
}
