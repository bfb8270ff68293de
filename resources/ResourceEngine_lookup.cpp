/*
 * Finds records by id, first in the lookup cache and then by walking the resource tree. A record
 * found in the tree goes into the cache, while a miss is added to the list that the ban log
 * prints. getById opens the id's package before searching; find searches only what is already
 * there.
 */
#include "platform/sys_memory.h"
#include "resources/Resource.h"
#include "resources/ResourceEngine.h"

namespace {

// Depth first through top and everything below it, top first, each child with
// its whole subtree before the next one. Walks the links, not the stack, so a
// deep tree costs no stack.
Resource* search_subtree(Resource* top, uint32_t id) {
    Resource* node = top;
    while (node != nullptr) {
        if (node->id == id) {
            return node;
        }
        if (Resource* child = node->firstChild()) {
            node = child;
            continue;
        }
        // No child here, so climb until a record has a next sibling. If top 1 has children 2 and
        // 3, and 2 has child 4, the order is 1, 2, 4, 3: from 4 the walk climbs to 2 and steps to
        // 3.
        while (node != top) {
            if (Resource* sibling = node->nextSibling()) {
                node = sibling;
                break;
            }
            node = node->parentRecord();
        }
        // Back at top means the whole subtree has been seen. Top's own siblings are never
        // followed.
        if (node == top) {
            return nullptr;
        }
    }
    return nullptr;
}

constexpr int kNotFoundBatch = 64;

} // namespace

Resource* ResourceEngine::getById(uint32_t id, uint32_t filter) {
    if (id == 0) {
        return nullptr;
    }
    openPackageOf(id);
    return find(id, filter);
}

Resource* ResourceEngine::find(uint32_t id, uint32_t filter) {
    if (id == 0) {
        return nullptr;
    }
    // The cache matches by id alone; the filter plays no part in a hit.
    if (Resource* cached = cache.lookup(id)) {
        return cached;
    }
    Resource* found = nullptr;
    Resource* top = root();
    if (top != nullptr) {
        if (filter == 0) {
            found = search_subtree(top, id);
        } else if (top->id == id) {
            found = top;
        } else {
            // The filter is compared with the root's direct children only. Below a matching child,
            // a record of any type is accepted.
            for (Resource* child = top->firstChild(); child != nullptr && found == nullptr;
                 child = child->nextSibling()) {
                if (child->type == filter) {
                    found = search_subtree(child, id);
                }
            }
        }
    }
    if (found == nullptr) {
        recordNotFound(id);
        return nullptr;
    }
    cache.insert(found);
    return found;
}

// Each miss adds an entry, so an id missed twice is listed twice. When the array cannot grow, the
// id is dropped and the entries so far remain.
void ResourceEngine::recordNotFound(uint32_t id) {
    if (notFoundUsed == notFoundCapacity) {
        int capacity = notFoundCapacity + kNotFoundBatch;
        void* grown = sys_realloc(notFound, capacity * static_cast<int>(sizeof(uint32_t)));
        if (grown == nullptr) {
            return;
        }
        notFound = static_cast<uint32_t*>(grown);
        notFoundCapacity = capacity;
    }
    notFound[notFoundUsed++] = id;
}
