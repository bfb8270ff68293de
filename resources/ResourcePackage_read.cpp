#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "resources/Resource.h"
#include "resources/ResourceLoadRequest.h"
#include "resources/ResourcePackage.h"

#include <climits>
#include <cstring>

namespace {

uint8_t* copy_owned(const Resource* record) {
    uint8_t* copy = static_cast<uint8_t*>(sys_alloc(static_cast<int>(record->dataLength)));
    if (copy != nullptr) {
        std::memcpy(copy, reinterpret_cast<const void*>(record->dataOffset), record->dataLength);
    }
    return copy;
}

// Whether the block of length bytes at offset lies wholly inside a file of
// size bytes.
bool block_inside(uintptr_t offset, uint32_t length, int size) {
    return size >= 0 && offset <= static_cast<uintptr_t>(size) &&
           length <= static_cast<uintptr_t>(size) - offset;
}

} // namespace

uint8_t* ResourcePackage::readData(Resource* record) {
    if (record == nullptr || record->dataLength == 0 || record->dataLength > INT_MAX) {
        return nullptr;
    }
    if (res_is_runtime_id(record->id)) {
        return copy_owned(record);
    }
    readHandle = sys_file_open_read(fileName);
    if (readHandle == 0) {
        return nullptr;
    }
    uint8_t* data = nullptr;
    // A block that the file does not hold wholly gives no data: a short read
    // would hand the type bytes that were never read.
    if (block_inside(record->dataOffset, record->dataLength, sys_file_size(readHandle))) {
        int length = static_cast<int>(record->dataLength);
        data = static_cast<uint8_t*>(sys_alloc(length));
        if (data != nullptr &&
            (sys_file_seek(readHandle, static_cast<int>(record->dataOffset)) < 0 ||
             sys_file_read(readHandle, data, length) != length)) {
            sys_free(data);
            data = nullptr;
        }
    }
    sys_file_close(readHandle);
    readHandle = 0;
    return data;
}

int ResourcePackage::readDataAsync(Resource* record, ResourceLoadRequest* request) {
    if (record == nullptr || request == nullptr) {
        return -1;
    }
    if (record->dataLength == 0) {
        return 0;
    }
    if (res_is_runtime_id(record->id)) {
        uint8_t* copy = record->dataLength <= INT_MAX ? copy_owned(record) : nullptr;
        if (copy == nullptr) {
            return -3;
        }
        request->data = copy;
        request->flags.fetch_or(RES_REQUEST_ARRIVED, std::memory_order_release);
        request->inFlight.store(0, std::memory_order_release);
        return 0;
    }
    if (record->dataOffset > INT_MAX || record->dataLength > INT_MAX) {
        return -1;
    }
    // A block that the file does not hold wholly arrives at once without data,
    // as its read would fail, but before a buffer of whatever length the
    // directory gives it is made. A file that cannot be opened now is left to
    // the reader, whose read then fails.
    int handle = sys_file_open_read(fileName);
    if (handle != 0) {
        int size = sys_file_size(handle);
        sys_file_close(handle);
        if (!block_inside(record->dataOffset, record->dataLength, size)) {
            request->data = nullptr;
            request->flags.fetch_or(RES_REQUEST_ARRIVED, std::memory_order_release);
            request->inFlight.store(0, std::memory_order_release);
            return 0;
        }
    }
    // The request owns the buffer until the completion takes it: a read
    // cancelled before it ran gets no completion, and the game thread frees
    // what the request still holds.
    int length = static_cast<int>(record->dataLength);
    request->buffer = static_cast<uint8_t*>(sys_alloc(length));
    if (request->buffer == nullptr) {
        return -3;
    }
    int result =
        sys_file_read_async(fileName, request->buffer, static_cast<int>(record->dataOffset), length,
                            res_load_complete, request, request->priority);
    if (result < 0) {
        sys_free(request->buffer);
        request->buffer = nullptr;
        return result;
    }
    return 0;
}

void res_load_complete(void* user, int status, void* data, int) {
    ResourceLoadRequest* request = static_cast<ResourceLoadRequest*>(user);
    if (status != 0) {
        // A failed read hands over no data; its buffer would be lost.
        sys_free(data);
        data = nullptr;
    }
    request->data = static_cast<uint8_t*>(data);
    request->buffer = nullptr;
    request->flags.fetch_or(RES_REQUEST_ARRIVED, std::memory_order_release);
    request->inFlight.store(0, std::memory_order_release);
}

void ResourcePackage::freeData(uint8_t* data) {
    sys_free(data);
}
