#include "platform/AsyncFileReader.h"
#include "platform/sys_memory.h"
#include "resources/ChunkStream.h"
#include "resources/Resource.h"
#include "resources/ResourceData.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceStatistics.h"
#include "resources/world_frame_counter.h"

namespace {

// What a record's requested detail reads while its data is loaded at once:
// above any real detail, so the type loads everything it has.
constexpr float kLoadEverything = 1000.0f;

// Read priority weight of each type: game instances first, then game types.
float type_weight(uint32_t type) {
    switch (type) {
    case UC_INVALID:
        return 1.0f;
    case UC_IGAME:
        return 5.0f;
    case UC_TGAME:
        return 2.0f;
    default:
        return 0.0f;
    }
}

// Textures and render instances map a requested detail through their own
// level settings when they are acquired, not when they are queued.
bool maps_its_detail(uint32_t type) {
    return type == UC_TEXTURE || type == UC_IRENDER;
}

bool stream_failed(Resource* record, float value) {
    ResourceData* data = record->getData(value);
    ChunkStream* stream = data != nullptr ? data->chunkStream() : nullptr;
    return stream != nullptr && (stream->getFlags() & CS_FAILED) != 0;
}

} // namespace

void ResourceEngine::loadNow(Resource* record) {
    if (res_is_runtime_id(record->id)) {
        record->requestedDetail = kLoadEverything;
        record->load(reinterpret_cast<const void*>(record->dataOffset), record->requestedDetail);
        record->requestedDetail = 1.0f;
        return;
    }
    ++res_statistics.immediateLoads;
    ResourcePackage* package = packageOf(record->id);
    if (package == nullptr) {
        return;
    }
    uint8_t* data = package->readData(record);
    if (data == nullptr) {
        return;
    }
    record->requestedDetail = kLoadEverything;
    record->load(data, 1.0f);
    record->requestedDetail = 1.0f;
    ResourcePackage::freeData(data);
}

void ResourceEngine::requestLoad(Resource* record, float value, float b, float c) {
    if (record == nullptr) {
        return;
    }
    if (record->dataLength == 0) {
        record->setLoaded(1);
        record->detail = 1.0f;
        return;
    }
    if ((record->state & RES_STATE_LOAD_FAILED) != 0) {
        record->detail = 0.0f;
        return;
    }
    if ((record->type == UC_TEXTURE || record->type == UC_MESH) && record->isLoaded() &&
        stream_failed(record, value)) {
        record->state |= RES_STATE_LOAD_FAILED;
        return;
    }
    if ((b == 0.0f && c == 0.0f) || res_is_runtime_id(record->id)) {
        loadNow(record);
        return;
    }

    ResourceLoadRequest* request = loadPool.firstFree();
    if ((record->flags & RIF_IN_LOAD_QUEUE) != 0 || request == nullptr) {
        return;
    }
    request->resource.bind(record);
    if (!maps_its_detail(record->type) && value > 0.0f) {
        record->requestDetail(value);
    }
    request->b = b;
    request->c = c;
    request->priority = static_cast<int>(value * type_weight(record->type) * 256.0f);
    request->data = nullptr;
    request->buffer = nullptr;
    request->length = record->dataLength;
    request->flags.store(0, std::memory_order_relaxed);
    ResourcePackage* package = packageOf(record->id);
    if (package == nullptr) {
        request->resource.release();
        request->length = 0;
        return;
    }
    request->inFlight.store(1, std::memory_order_relaxed);
    request->flags.store(RES_REQUEST_IN_USE, std::memory_order_relaxed);
    request->package = package;

    if (record->isLoaded()) {
        // Nothing is read: the next processLoads lets the record adjust to
        // its requested detail, or frees the request if the record has been
        // unloaded or has died by then.
        request->inFlight.store(0, std::memory_order_relaxed);
        request->flags.store(RES_REQUEST_IN_USE | RES_REQUEST_NO_READ, std::memory_order_relaxed);
        record->flags |= RIF_IN_LOAD_QUEUE;
        loadPool.activate(request);
        return;
    }
    if (package->readDataAsync(record, request) != 0) {
        request->flags.store(0, std::memory_order_relaxed);
        request->resource.release();
        request->length = 0;
        request->inFlight.store(0, std::memory_order_relaxed);
        request->package = nullptr;
        return;
    }
    record->flags |= RIF_IN_LOAD_QUEUE;
    loadPool.activate(request);
    if (record->type == UC_TEXTURE) {
        ++res_statistics.queuedTextureReads;
    }
}

void ResourceEngine::finishLoad(ResourceLoadRequest* request) {
    const uint32_t bits = request->flags.load(std::memory_order_acquire);
    if ((bits & (RES_REQUEST_ARRIVED | RES_REQUEST_NO_READ)) == 0) {
        AsyncFileReader::instance().cancelUser(request);
    }
    // After the cancel no completion can run: what the request holds is ours.
    request->freeBytes();
    request->resource.release();
    request->length = 0;
    request->package = nullptr;
    request->inFlight.store(0, std::memory_order_relaxed);
    request->flags.store(0, std::memory_order_relaxed);
    loadPool.recycle(request);
}

int ResourceEngine::processLoads() {
    res_statistics.textureLoadsThisFrame = 0;
    ResourceLoadRequest* next = nullptr;
    for (ResourceLoadRequest* request = loadPool.firstActive(); request != nullptr;
         request = next) {
        next = RequestPool::next(request);
        const int inFlight = request->inFlight.load(std::memory_order_acquire);
        const bool arrived = request->arrived();
        const bool noRead =
            (request->flags.load(std::memory_order_relaxed) & RES_REQUEST_NO_READ) != 0;
        Resource* record = request->resource.getResource();
        if (record != nullptr) {
            const bool ready = inFlight == 0 && arrived;
            if (noRead && !record->isLoaded()) {
                // Unloaded since it was queued: no read will come for it.
                record->flags &= ~RIF_IN_LOAD_QUEUE;
                finishLoad(request);
                continue;
            }
            if (!record->isLoaded() && !ready) {
                continue;
            }
            touch(record);
            if (record->type == UC_TEXTURE) {
                ++res_statistics.textureLoadsThisFrame;
            }
            record->load(ready ? request->data : nullptr, record->requestedDetail);
            record->flags &= ~RIF_IN_LOAD_QUEUE;
        } else if (!noRead && (inFlight != 0 || !arrived)) {
            // The record died; its read is still out.
            continue;
        }
        finishLoad(request);
    }
    if (res_statistics.textureLoadsThisFrame > res_statistics.mostTextureLoadsInFrame) {
        res_statistics.mostTextureLoadsInFrame = res_statistics.textureLoadsThisFrame;
    }
    return 0;
}
