/*
 * Implements what every resource record shares: construction from a descriptor, teardown, default
 * virtual operations, and the changes of id, loaded state and tree position that must stay in step
 * with the engine. Constructor and destructor mirror each other: the run-time id claimed and the
 * live count raised by one are given back by the other. The virtual defaults do next to nothing,
 * so a type overrides just what it supports.
 */
#include "resources/Resource.h"

#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceStatistics.h"
#include "resources/res_types.h"
#include "resources/world_frame_counter.h"

Resource::Resource(const ResourceDescriptor* descriptor) : references(this) {
    if (descriptor != nullptr) {
        type = descriptor->type;
        id = descriptor->id;
        flags = descriptor->flags;
        dataOffset = descriptor->dataOffset;
        dataLength = descriptor->dataLength;
        // Called for every id, since the engine ignores those outside the run-time range.
        res_engine.claimRuntimeId(id);
        if (descriptor->alias != nullptr) {
            alias = static_cast<char*>(sys_alloc(RES_ALIAS_LENGTH + 1));
            // A failed allocation leaves the record without an alias; construction still succeeds.
            if (alias != nullptr) {
                sys_strncpy(alias, descriptor->alias, RES_ALIAS_LENGTH + 1);
            }
        }
    }
    ++res_statistics.liveRecords;
}

Resource::~Resource() {
    if (res_is_runtime_id(id)) {
        res_engine.freeRuntimeId(id);
    }
    --res_statistics.liveRecords;
    // Only a run-time record holds an address here. For a package record the value is a file
    // offset, and freeing it would corrupt the heap.
    if (res_is_runtime_id(id) && dataOffset != 0) {
        sys_free(reinterpret_cast<void*>(dataOffset));
    }
    dataOffset = 0;
    sys_free(alias);
    alias = nullptr;
    references.clearAll();
    // The tree node then deletes the children and unlinks the record from the
    // tree and its type list.
}

ResourceData* Resource::getData(float detail) {
    (void)detail;
    return nullptr;
}

void Resource::requestDetail(float value) {
    // Requests of 0.3, 0.8 and 0.5 within one frame leave 0.8; a request of 0.2 in the next frame
    // then replaces it.
    if (requestFrame != world_frame_counter) {
        requestedDetail = value;
        requestFrame = world_frame_counter;
    } else if (value > requestedDetail) {
        requestedDetail = value;
    }
}

void Resource::attach(Resource* parent) {
    (void)parent;
}

void Resource::setWorldTreeRoot(const ResourceRef& root) {
    (void)root;
}

int Resource::unload(int mode) {
    (void)mode;
    return 0;
}

void Resource::getText(char* text) {
    text[0] = 0;
}

float Resource::load(const void* data, float value) {
    (void)data;
    (void)value;
    return 0.0f;
}

int Resource::update(float value, T_List* deferred) {
    (void)value;
    (void)deferred;
    return 1;
}

void Resource::setLoaded(int loaded) {
    if (loaded != 0) {
        state |= RES_STATE_LOADED;
        res_engine.moveToLoaded(this);
    } else {
        state &= ~RES_STATE_LOADED;
        detail = 0.0f;
        res_engine.moveToUnloaded(this);
    }
}

void Resource::reassignId(uint32_t newId) {
    if (newId == 0) {
        return;
    }
    id = newId;
    dataOffset = 0;
    dataLength = 0;
    // Without package data a reload would find nothing to read.
    flags |= RIF_UNREPRODUCABLE;
    references.renumber(newId);
}

void Resource::reattachChildren() {
    // Each child is attached before its own children, so an attach override finds its parent
    // already attached. The record itself is left to the caller, as in moveUnder.
    for (Resource* child = firstChild(); child != nullptr; child = child->nextSibling()) {
        child->attach(this);
        child->reattachChildren();
    }
}

int Resource::moveUnder(Resource* parent) {
    Resource* current = parentRecord();
    if (current != nullptr && current->id == parent->id) {
        return 1;
    }
    // Checked before detaching, so a refused move leaves the tree as it was.
    for (const Resource* at = parent; at != nullptr; at = at->parentRecord()) {
        if (at == this) {
            return 0;
        }
    }
    detachFromParent();
    parent->appendChild(this);
    ResourceRef* parentRoot = parent->getWorldTreeRootRef();
    ResourceRef* ownRoot = getWorldTreeRootRef();
    Resource* newRoot = parentRoot != nullptr ? parentRoot->getResource() : nullptr;
    Resource* oldRoot = ownRoot != nullptr ? ownRoot->getResource() : nullptr;
    // A missing root reference counts as a null root, so a move between two places without a world
    // tree skips the attaching.
    if (newRoot != oldRoot) {
        attach(parent);
        reattachChildren();
    }
    return 1;
}

char* Resource::dumpBase(char* text) {
    // The offset is cut to its low 32 bits, and loaded shows the whole state word: 1 for a loaded
    // record, 268435457 when the failed bit is set too.
    sys_sprintf(text,
                "%08x;typeof=%s;dataoffset=%08x;datalen=%d;alias=%s;loaded=%d;detail=%f;"
                "reqdetail=%f;flags=(%08x) ",
                id, res_type_name(type), static_cast<uint32_t>(dataOffset), dataLength,
                alias != nullptr ? alias : "", state, detail, requestedDetail, flags);
    char* end = text + sys_strlen(text);
    // Bit 31 is never listed.
    for (int bit = 0; bit < RES_FLAG_COUNT - 1; ++bit) {
        if ((flags & (1u << bit)) != 0) {
            *end++ = ';';
            // The end moves past the copied name to its terminator, which the next separator
            // overwrites. Flags of 0x5 append the names of bits 0 and 2.
            end = sys_strcpy(end, res_flag_names[bit]) + sys_strlen(res_flag_names[bit]);
        }
    }
    *end = 0;
    return end;
}

void Resource::dump(char* text) {
    dumpBase(text);
}

bool Resource::keepsUnreproducable(int mode) {
    // Mode 0 keeps an unreproducable record, while mode 1 lets it go. Touching a kept record moves
    // it to the recently used end of its list.
    if ((mode & 1) == 0 && (flags & RIF_UNREPRODUCABLE) != 0) {
        res_engine.touch(this);
        return true;
    }
    return false;
}
