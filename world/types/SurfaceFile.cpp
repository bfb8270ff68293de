#include "world/types/SurfaceFile.h"

#include "platform/sys_byteorder.h"
#include "platform/sys_text.h"

#include <cstring>

namespace {

constexpr uint64_t kHeaderSize = 12;
// Names are read only from records longer than this.
constexpr uint32_t kNamelessRecord = 4;

} // namespace

bool SurfaceFile::read(const uint8_t* bytes, size_t size) {
    data = nullptr;
    count = 0;
    recordSize = 0;
    if (bytes == nullptr || size < kHeaderSize) {
        return false;
    }
    uint32_t surfaces = sys_read_u32le(bytes);
    uint32_t record = sys_read_u32le(bytes + 4);
    uint64_t stride = record > 0 ? record : 1;
    if (surfaces == 0 || size < kHeaderSize + static_cast<uint64_t>(surfaces) * stride) {
        return false;
    }
    if (record > kNamelessRecord) {
        // Names start further on each time: the NUL found for one name ends
        // every later name that starts before it, so the bytes are walked once.
        uint64_t end = 0;
        bool found = false;
        for (uint32_t i = 0; i < surfaces; ++i) {
            uint64_t at = kHeaderSize + static_cast<uint64_t>(i) * record;
            if (!found || end < at) {
                const void* nul = std::memchr(bytes + at, 0, size - at);
                if (nul == nullptr) {
                    return false;
                }
                end = static_cast<uint64_t>(static_cast<const uint8_t*>(nul) - bytes);
                found = true;
            }
        }
    }
    data = bytes;
    count = surfaces;
    recordSize = record;
    return true;
}

bool SurfaceFile::isTelek(uint32_t index) const {
    if (data == nullptr || index >= count || recordSize <= kNamelessRecord) {
        return false;
    }
    const char* name = reinterpret_cast<const char*>(data + kHeaderSize +
                                                     static_cast<uint64_t>(index) * recordSize);
    return sys_strcmp_case(name, "telek", true) == 0;
}
