/*
 * Swaps the engine's factory for game type records, so that those records become objects holding a
 * class stream until it is first asked for. Loading walks the record tree and copies each stream
 * out of its chunk; getData later passes it to the script side once. Install must come before the
 * records are created, and remove puts back the factory that install saved.
 */
#include "tools/vmrun/VmrunGameType.h"

#include "resources/ResourceEngine.h"
#include "resources/ResourceFactory.h"
#include "resources/ResourcePackage.h"
#include "resources/ResourceServices.h"
#include "resources/res_types.h"

#include <cstring>

namespace {

// Four tag bytes and a four-byte size, low byte first; the stream follows them.
constexpr std::uint32_t kChunkHeader = 8;

ResourceFactory& previous_factory() {
    static ResourceFactory factory = nullptr;
    return factory;
}

Resource* make_game_type(const ResourceDescriptor& descriptor, const Bound*, std::uint32_t) {
    return new VmrunGameType(descriptor);
}

// Loads record when it is a game type record not loaded yet, then the
// records below it, depth first. Result: the class streams found.
int load_tree(Resource* record) {
    int found = 0;
    // A record that is loaded already, or of another type, is passed over, but its children are
    // still visited below.
    if (record->type == UC_TGAME && !record->isLoaded()) {
        auto* gameType = static_cast<VmrunGameType*>(record);
        ResourcePackage* package = res_engine.packageOf(record->id);
        std::uint8_t* bytes = package != nullptr ? package->readData(record) : nullptr;
        std::uint32_t length = bytes != nullptr ? record->dataLength : 0;
        if (length >= kChunkHeader && std::memcmp(bytes, "KCLA", 4) == 0) {
            std::uint32_t size = static_cast<std::uint32_t>(bytes[4]) |
                                 static_cast<std::uint32_t>(bytes[5]) << 8 |
                                 static_cast<std::uint32_t>(bytes[6]) << 16 |
                                 static_cast<std::uint32_t>(bytes[7]) << 24;
            // The subtraction cannot wrap because length is at least 8 here, while size + 8 could.
            // With length 20, a size up to 12 is accepted.
            if (size <= length - kChunkHeader) {
                gameType->stream.assign(bytes + kChunkHeader, bytes + kChunkHeader + size);
                ++found;
            }
        }
        ResourcePackage::freeData(bytes);
        // Set even when no stream was found, so a later walk does not read the record again.
        record->setLoaded(1);
    }
    for (Resource* child = record->firstChild(); child != nullptr; child = child->nextSibling()) {
        found += load_tree(child);
    }
    return found;
}

} // namespace

ResourceData* VmrunGameType::getData(float) {
    if (data.scriptClass == nullptr && !stream.empty() && res_services.addClass != nullptr) {
        std::vector<std::uint8_t> handed;
        // The stream is emptied before addClass runs, so a nested getData on this record finds
        // nothing to hand over twice. The local vector keeps the bytes alive for the length of the
        // call.
        handed.swap(stream);
        data.scriptClass = res_services.addClass(handed.data(), static_cast<int>(handed.size()));
    }
    return &data;
}

void vmrun_game_types_install() {
    previous_factory() = res_type_factory(UC_TGAME);
    res_set_type_factory(UC_TGAME, make_game_type);
}

int vmrun_game_types_load(const char* packageName) {
    // The walk starts at the package's entry 1; when that gives no resource, the result is 0
    // streams.
    Resource* root = res_engine.getById(res_engine.idInPackage(packageName, 1), 0);
    return root != nullptr ? load_tree(root) : 0;
}

void vmrun_game_types_remove() {
    res_set_type_factory(UC_TGAME, previous_factory());
}
