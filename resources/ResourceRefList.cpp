/*
 * Keeps the handles aimed at one record in a doubly linked list threaded through the handles
 * themselves, so linking allocates nothing. A handle's targetRecord doubles as its membership
 * mark: add sets it to owner, remove tests it, and clearing nulls it. Handles are reset here but
 * not deleted.
 */
#include "resources/ResourceRefList.h"

#include "resources/ResourceRef.h"

ResourceRefList::~ResourceRefList() {
    clearAll();
    owner = nullptr;
}

// The old links in ref are overwritten unread, so it must be out of any list before this call.
ResourceRef* ResourceRefList::add(ResourceRef* ref) {
    if (ref == nullptr) {
        return nullptr;
    }
    ref->previousRef = nullptr;
    ref->nextRef = firstRef;
    if (firstRef != nullptr) {
        firstRef->previousRef = ref;
    }
    firstRef = ref;
    ref->targetRecord = owner;
    return ref;
}

void ResourceRefList::remove(ResourceRef* ref) {
    if (ref == nullptr || ref->targetRecord != owner) {
        return;
    }
    // A ref without a previous one is the head: taking C from C, B, A makes B firstRef and nulls
    // B's previousRef.
    if (ref->previousRef != nullptr) {
        ref->previousRef->nextRef = ref->nextRef;
    } else {
        firstRef = ref->nextRef;
    }
    if (ref->nextRef != nullptr) {
        ref->nextRef->previousRef = ref->previousRef;
    }
    ref->previousRef = nullptr;
    ref->nextRef = nullptr;
    ref->refId = 0;
    ref->targetRecord = nullptr;
}

void ResourceRefList::clearAll() {
    ResourceRef* ref = firstRef;
    while (ref != nullptr) {
        // Read before nextRef is nulled, or the walk would end after one handle.
        ResourceRef* following = ref->nextRef;
        ref->previousRef = nullptr;
        ref->nextRef = nullptr;
        ref->refId = 0;
        ref->targetRecord = nullptr;
        ref = following;
    }
    firstRef = nullptr;
}

void ResourceRefList::renumber(uint32_t id) {
    for (ResourceRef* ref = firstRef; ref != nullptr; ref = ref->nextRef) {
        ref->refId = id;
    }
}

int ResourceRefList::count() const {
    int n = 0;
    for (ResourceRef* ref = firstRef; ref != nullptr; ref = ref->nextRef) {
        ++n;
    }
    return n;
}
