/*
 * Keeps an instance record's bounds and its handle to the root of its world tree. Attaching looks
 * at the parent and the record's flags, then either binds the handle to the record itself or takes
 * over what the parent's handle holds at that moment. A dump starts with the base record's text
 * and appends the bounds behind it.
 */
#include "resources/InstanceResource.h"

#include "platform/sys_text.h"
#include "resources/res_types.h"

namespace {

const Bound kEverything = {BOUND_INF, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};

// Appends one bound under the keys "<prefix>mode", "<prefix>center" and
// "<prefix>radius"; returns the end of the text.
char* dump_bound(char* end, const char* prefix, const Bound& b) {
    // A sphere uses only extent.x, while a box writes all three extents under the same "radius"
    // key.
    switch (b.mode) {
    case BOUND_SPHERE:
        sys_sprintf(end, ";%smode=%s;%scenter=%f %f %f;%sradius=%f", prefix, "sphere", prefix,
                    b.center.x, b.center.y, b.center.z, prefix, b.extent.x);
        break;
    case BOUND_AABB:
        sys_sprintf(end, ";%smode=%s;%scenter=%f %f %f;%sradius=%f %f %f", prefix, "AABB", prefix,
                    b.center.x, b.center.y, b.center.z, prefix, b.extent.x, b.extent.y, b.extent.z);
        break;
    case BOUND_PLANES:
        sys_sprintf(end, ";%smode=%s", prefix, "planes");
        break;
    default:
        sys_sprintf(end, ";%smode=%s", prefix, "#INF");
        break;
    }
    // The new end lets the next bound be appended without searching the whole text again.
    return end + sys_strlen(end);
}

} // namespace

InstanceResource::InstanceResource(const ResourceDescriptor* descriptor, const Bound* given)
    : Resource(descriptor), bound(given != nullptr ? *given : kEverything),
      occluderBound(kEverything) {}

InstanceResource::~InstanceResource() {
    worldTreeRoot.release();
}

void InstanceResource::attach(Resource* parent) {
    if (parent == nullptr || !parent->isInstance() || (flags & RIF_WORLDTREEROOT) != 0) {
        worldTreeRoot.bind(this);
        return;
    }
    // The parent's root is taken over once, so a parent has to have its own root before its
    // children are attached.
    if (ResourceRef* parentRoot = parent->getWorldTreeRootRef()) {
        setWorldTreeRoot(*parentRoot);
    } else {
        worldTreeRoot.release();
    }
}

void InstanceResource::setWorldTreeRoot(const ResourceRef& root) {
    // A bound target wins over an id. A root known only by its id is passed on by that id, and a
    // handle with neither clears this one.
    if (root.target() != nullptr) {
        worldTreeRoot.bind(root.target());
    } else if (root.id() != 0) {
        worldTreeRoot.set(root.id());
    } else {
        worldTreeRoot.release();
    }
}

void InstanceResource::dump(char* text) {
    char* end = dumpBase(text);
    end = dump_bound(end, "bound", bound);
    if ((flags & RIF_ISOCCLUDER) != 0) {
        dump_bound(end, "occ", occluderBound);
    }
}
