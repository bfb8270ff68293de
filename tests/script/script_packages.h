#pragma once

// Script classes stored in writer-made packages: copies of built packages in
// the test's working folder, and a stand-in for the game type resource that
// builds the class of its "KCLA" chunk when it is first acquired.
//
// The stand-in lasts until the game type resource and the loading step exist:
// records come out of an opened package not loaded, and acquiring refuses
// them, so script_mark_game_types_loaded marks the game types of the opened
// packages loaded, as loading them would.

#include "platform/sys_byteorder.h"
#include "resources/GameTypeData.h"
#include "resources/Resource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceFactory.h"
#include "resources/ResourcePackage.h"
#include "resources/ResourceServices.h"
#include "resources/res_types.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// The ids of the game types in the order they were acquired.
inline std::vector<std::uint32_t>& script_acquired_types() {
    static std::vector<std::uint32_t> acquired;
    return acquired;
}

class ScriptTypeStandIn : public Resource {
public:
    explicit ScriptTypeStandIn(const ResourceDescriptor& descriptor) : Resource(&descriptor) {}
    // At the first acquire: the record's data read from its package, and the
    // first "KCLA" chunk at its start handed to the machine.
    ResourceData* getData(float) override {
        script_acquired_types().push_back(id);
        if (!read) {
            read = true;
            readClass();
        }
        return &data;
    }
    GameTypeData data;

private:
    void readClass() {
        ResourcePackage* package = res_engine.packageOf(id);
        std::uint8_t* bytes = package != nullptr ? package->readData(this) : nullptr;
        if (bytes == nullptr) {
            return;
        }
        std::uint32_t length = dataLength;
        if (length >= 8 && std::memcmp(bytes, "KCLA", 4) == 0) {
            std::uint32_t size = sys_read_u32le(bytes + 4);
            if (size <= length - 8 && res_services.addClass != nullptr) {
                data.scriptClass = res_services.addClass(bytes + 8, static_cast<int>(size));
            }
        }
        ResourcePackage::freeData(bytes);
    }

    bool read = false;
};

inline Resource* script_type_stand_in(const ResourceDescriptor& descriptor, const Bound*,
                                      uint32_t) {
    return new ScriptTypeStandIn(descriptor);
}

// Puts the stand-in in the game type's place for the life of the object.
class ScriptTypeStandInScope {
public:
    ScriptTypeStandInScope() : previous(res_type_factory(UC_TGAME)) {
        res_set_type_factory(UC_TGAME, script_type_stand_in);
        script_acquired_types().clear();
    }
    ~ScriptTypeStandInScope() { res_set_type_factory(UC_TGAME, previous); }
    ScriptTypeStandInScope(const ScriptTypeStandInScope&) = delete;
    ScriptTypeStandInScope& operator=(const ScriptTypeStandInScope&) = delete;

private:
    ResourceFactory previous;
};

// Marks every game type record below record loaded.
inline void script_mark_game_types_loaded(Resource* record) {
    std::vector<Resource*> pending{record};
    while (!pending.empty()) {
        Resource* at = pending.back();
        pending.pop_back();
        for (Resource* child = at->firstChild(); child != nullptr; child = child->nextSibling()) {
            if (child->type == UC_TGAME && !child->isLoaded()) {
                child->setLoaded(1);
            }
            pending.push_back(child);
        }
    }
}

// Copies a built package into the working folder under name.
inline void script_place_package(const std::string& built, const char* name) {
    std::filesystem::copy_file(built, name, std::filesystem::copy_options::overwrite_existing);
}

// The built test packages of the class loader.
inline std::string script_test_package(const char* name) {
    return std::string(VARNOK_FIXTURE_DIR) + "/packages/script/" + name;
}
