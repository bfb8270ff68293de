/*
 * Answers a request for a record's data, asking the engine for loads on the way. acquire passes on
 * the wanted detail, then picks a search: the record itself, or the nearest loaded record up the
 * parent chain. The searches read requestedDetail and ignore their value argument, which is why
 * acquire calls requestDetail before them. They report through a result code and out, and share
 * adjustLevels for progressive records.
 */
#include "resources/Resource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceRef.h"

namespace {

// Bit 31 marks failure: 0x80000001 fails, while 0 and 1 pass.
bool failed(int result) {
    return (static_cast<uint32_t>(result) & 0x80000000u) != 0;
}

} // namespace

ResourceData* Resource::acquire(Resource** out, uint32_t acquireFlags, float value, float b,
                                float c) {
    // A game instance's detail is its own business.
    if (type != UC_IGAME) {
        requestDetail(value);
    }
    Resource* found = nullptr;
    int result;
    // ACQ_EXACT is tested first and wins when ACQ_SELF is set as well.
    if ((acquireFlags & ACQ_EXACT) != 0) {
        result = acquireExact(&found, acquireFlags, value, b, c);
    } else if ((acquireFlags & ACQ_SELF) != 0) {
        result = acquireSelf(&found, acquireFlags, value, b, c);
    } else {
        result = acquireNearest(&found, acquireFlags, value, b, c);
    }
    if (out != nullptr) {
        *out = failed(result) ? nullptr : found;
    }
    if (failed(result) || found == nullptr) {
        return nullptr;
    }
    return found->getData(1.0f);
}

// Adding ACQ_SELF rules out the parent walk, so a parent's data does not come back in place of
// this record's.
ResourceData* Resource::acquireData(uint32_t acquireFlags, float value, float b, float c) {
    return acquire(nullptr, acquireFlags | ACQ_SELF, value, b, c);
}

// Asks for more detail whenever it is below wanted, but for less only if the next level down still
// exceeds wanted. At detail 1.0 with next level 0.5, wanted 0.3 makes a request and 0.6 leaves the
// levels alone.
void Resource::adjustLevels(float wanted, float b, float c) {
    if (detail == wanted || isProgressive() == 0) {
        return;
    }
    const float nextLevel = nextLevelDetail();
    if (detail == 0.0f || detail < wanted) {
        res_engine.requestLoad(this, wanted, b, c);
    } else if (wanted != 0.0f && nextLevel > wanted && nextLevel != 0.0f) {
        res_engine.requestLoad(this, wanted, b, c);
    }
}

int Resource::acquireSelf(Resource** out, uint32_t acquireFlags, float value, float b, float c) {
    (void)value;
    const float wanted = requestedDetail;
    if ((!isLoaded() || detail < wanted) && (acquireFlags & ACQ_NOLOAD) == 0) {
        res_engine.requestLoad(this, wanted, b, c);
    }
    if ((acquireFlags & ACQ_NOUPDATE) == 0) {
        res_engine.queueUpdate(this, 1.0f, 0.0f, 0.0f);
    }
    adjustLevels(wanted, b, c);
    // Tested afresh, because a load may complete inside requestLoad.
    if (!isLoaded()) {
        if (out != nullptr) {
            *out = nullptr;
        }
        return RES_ACQUIRE_NOT_LOADED;
    }
    if (out != nullptr) {
        *out = this;
    }
    if ((acquireFlags & ACQ_NOLOAD) == 0) {
        res_engine.touch(this);
    }
    return RES_ACQUIRE_OK;
}

int Resource::acquireExact(Resource** out, uint32_t acquireFlags, float value, float b, float c) {
    return acquireSelf(out, acquireFlags, value, b, c);
}

int Resource::acquireNearest(Resource** out, uint32_t acquireFlags, float value, float b, float c) {
    (void)value;
    const float wanted = requestedDetail;
    float factor = 1.0f;
    Resource* answer = nullptr;
    for (Resource* record = this; record != nullptr; record = record->parentRecord()) {
        // Factors multiply on the way up, and a product of 0 ends the walk once that record has
        // been tried: with 0.5, 0 and 1 and nothing loaded, the third record is not visited.
        factor *= record->detailFactor;
        if (record->isLoaded() && record->detail > 0.0f) {
            answer = record;
            break;
        }
        if ((acquireFlags & ACQ_NOLOAD) == 0) {
            res_engine.requestLoad(record, wanted, b, c);
        }
        if ((acquireFlags & ACQ_NOUPDATE) == 0) {
            res_engine.queueUpdate(record, 1.0f, 0.0f, 0.0f);
        }
        // The same test as above, repeated because the request may have loaded this record at
        // once; otherwise the walk goes on to the parent.
        if (record->isLoaded() && record->detail > 0.0f) {
            answer = record;
            break;
        }
        if (factor == 0.0f) {
            break;
        }
    }
    if (answer == nullptr) {
        if (out != nullptr) {
            *out = nullptr;
        }
        return RES_ACQUIRE_NONE;
    }
    answer->adjustLevels(wanted, b, c);
    if ((acquireFlags & ACQ_NOLOAD) == 0) {
        res_engine.touch(answer);
    }
    if (out != nullptr) {
        *out = answer;
    }
    return RES_ACQUIRE_OK;
}
