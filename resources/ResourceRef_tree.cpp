// The game-side operations on the resource tree and the flags of a record.
#include "resources/ResourceRef.h"

#include "resources/ResourceServices.h"
#include "resources/res_types.h"

// With a live record, out is bound even to a null parent, so it does not keep an older target.
// Without a record, out is left as it was.
uint32_t ResourceRef::getParent(ResourceRef* out) {
    Resource* record = getResource();
    if (record == nullptr) {
        return 0;
    }
    Resource* parent = record->parentRecord();
    if (out != nullptr) {
        out->bind(parent);
    }
    return parent != nullptr ? parent->id : 0;
}

// Unlike getParent, this touches out only when a root was found; each missing step on the way
// gives 0.
uint32_t ResourceRef::getWorldTreeRoot(ResourceRef* out) {
    Resource* record = getResource();
    ResourceRef* rootRef = record != nullptr ? record->getWorldTreeRootRef() : nullptr;
    Resource* root = rootRef != nullptr ? rootRef->getResource() : nullptr;
    if (root == nullptr) {
        return 0;
    }
    if (out != nullptr) {
        out->bind(root);
    }
    return root->id;
}

// The id returned is that of out, not of the child directly: without a child, out is left alone
// and the id it already held comes back.
uint32_t ResourceRef::getFirstChild(ResourceRef& out) {
    Resource* record = getResource();
    Resource* child = record != nullptr ? record->firstChild() : nullptr;
    if (child != nullptr) {
        out.bind(child);
    }
    return out.id();
}

// Steps sideways from this handle's record, so it is called on a child, not on the parent. Without
// a sibling, out behaves as in getFirstChild.
uint32_t ResourceRef::getNextChild(ResourceRef& out) {
    Resource* record = getResource();
    Resource* sibling = record != nullptr ? record->nextSibling() : nullptr;
    if (sibling != nullptr) {
        out.bind(sibling);
    }
    return out.id();
}

// Returns the whole flag word after the change: flags 5 with mask 2 give 7. Bits outside mask are
// kept.
uint32_t ResourceRef::setFlags(uint32_t mask) {
    Resource* record = getResource();
    if (record == nullptr) {
        return 0;
    }
    record->flags |= mask;
    return record->flags;
}

// Flags 7 with mask 2 give 5. A result of 0 means either that no bit is left or that there is no
// record.
uint32_t ResourceRef::clearFlags(uint32_t mask) {
    Resource* record = getResource();
    if (record == nullptr) {
        return 0;
    }
    record->flags &= ~mask;
    return record->flags;
}

float ResourceRef::getRequestedDetail() {
    Resource* record = getResource();
    return record != nullptr ? record->requestedDetail : 0.0f;
}

int ResourceRef::setParent(ResourceRef& newParent) {
    // Only a handle with neither id nor target is turned away here; one that has just one of them
    // goes on.
    if (newParent.id() == 0 && newParent.target() == nullptr) {
        return 0;
    }
    Resource* record = getResource();
    if (record == nullptr) {
        return 0;
    }
    // Game objects are re-parented by their native type through the service table, so newParent is
    // passed on as a handle and not resolved here.
    if (record->type == UC_IGAME) {
        return res_services.setObjectParent != nullptr
                   ? res_services.setObjectParent(*this, newParent)
                   : 0;
    }
    // Of the remaining types only physics and render instances may move; others give 0 and keep
    // their parent.
    if (record->type != UC_IPHYSICS && record->type != UC_IRENDER) {
        return 0;
    }
    Resource* parent = newParent.getResource();
    return parent != nullptr ? record->moveUnder(parent) : 0;
}

void ResourceRef::updateBounds() {
    Resource* record = getResource();
    if (record == nullptr) {
        return;
    }
    // The bound is refitted before the move, so the move through the tree works from the new
    // bound. Each service is tested by itself, and one may run without the other.
    if (res_services.refitTreeBounds != nullptr) {
        res_services.refitTreeBounds(record);
    }
    if (res_services.relocateInTree != nullptr) {
        res_services.relocateInTree(record);
    }
}

// Only queues the object, so the record is not deleted by this call.
int ResourceRef::destroy() {
    if (getResource() == nullptr) {
        return 0;
    }
    return res_services.queueDestroy != nullptr ? res_services.queueDestroy(*this) : 0;
}
