/*
 * Builds a record from a descriptor and gives it a place in the resource tree. Both create methods
 * end in construct, which gets the type's factory, makes the record, settles on a parent and links
 * the two. A null result means that the type has no factory, the factory failed or there is no
 * root record.
 */
#include "resources/Resource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceFactory.h"

Resource* ResourceEngine::construct(uint32_t parentId, const ResourceDescriptor& descriptor,
                                    const Bound* bound, uint32_t extra, Resource* parent) {
    ResourceFactory factory = res_type_factory(descriptor.type);
    if (factory == nullptr) {
        return nullptr;
    }
    Resource* record = factory(descriptor, bound, extra);
    if (record == nullptr) {
        return nullptr;
    }
    // A parent passed in wins over parentId. A parentId of 0 goes straight to the root without a
    // lookup, so it adds nothing to the not-found list.
    if (parent == nullptr && parentId != 0) {
        openPackageOf(parentId);
        // The filter is the new record's own type, so the parent is sought only in branches whose
        // top record has that type, or as the root itself.
        parent = find(parentId, descriptor.type);
    }
    // A parent id this lookup does not find leaves the record under the root
    // record: every record needs a place in the tree.
    if (parent == nullptr) {
        parent = root();
    }
    // Nothing owns the record yet, so it has to be deleted here.
    if (parent == nullptr) {
        delete record;
        return nullptr;
    }
    parent->appendChild(record);
    record->attach(parent);
    return record;
}

Resource* ResourceEngine::createResource(uint32_t id, uint32_t parentId,
                                         const ResourceDescriptor& descriptor, const Bound* bound,
                                         uint32_t extra) {
    return createChild(id, parentId, descriptor, bound, extra, nullptr);
}

Resource* ResourceEngine::createChild(uint32_t id, uint32_t parentId,
                                      const ResourceDescriptor& descriptor, const Bound* bound,
                                      uint32_t extra, Resource* parent) {
    // The id only selects the package to open; construct is not given it and works from the
    // descriptor.
    openPackageOf(id);
    Resource* record = construct(parentId, descriptor, bound, extra, parent);
    if (record != nullptr) {
        record->setLoaded(0);
    }
    return record;
}
