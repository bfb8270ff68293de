#pragma once

// An initialised engine in an empty working folder holding copies of the
// built test packages ("system.rpk" and what it names), so that package names
// are short and relative as the game's are, and files the engine writes
// ("res_ban.log") land in the folder.

#include "platform/sys_byteorder.h"
#include "platform/sys_file.h"
#include "resources/Resource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourcePackage.h"
#include "tests/resources/FixtureFiles.h"
#include "tests/resources/ResourceTestEngine.h"
#include "tests/support/WorkFolder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Through the file layer, which drops its cached copy of the old file first.
inline void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    sys_file_save(path.c_str(), bytes.data(), static_cast<int>(bytes.size()));
}

// The standard output of a command and its exit status.
struct CommandOutput {
    std::string text;
    int status = -1;
};

inline CommandOutput run_command(const std::string& command) {
    CommandOutput output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        output.text.append(chunk, got);
    }
    output.status = pclose(pipe);
    return output;
}

// The dumper run on a package: its listing, or with an id the entry's data.
inline CommandOutput rpkdump(const std::string& package, const std::string& dataId = "") {
    std::string command =
        std::string(VARNOK_PYTHON) + " " + VARNOK_SOURCE_DIR + "/tools/rpkdump.py " + package;
    if (!dataId.empty()) {
        command += " --data " + dataId;
    }
    return run_command(command + " 2>/dev/null");
}

class PackageFileTest : public ResourceTest {
protected:
    void SetUp() override {
        for (const char* name : {"system.rpk", "shared.rpk", "extra.rpk", "frontend.rpk"}) {
            std::filesystem::copy_file(fixture_path(std::string("packages/") + name), name);
        }
        ResourceTest::SetUp();
    }

    // The package of a registered name, not opened.
    static ResourcePackage* registered(const char* name) {
        uint32_t index = res_engine.registerPackage(name);
        return index == RES_NO_PACKAGE ? nullptr : res_engine.packageAt(index);
    }
    // The records whose ids lie in package index, in tree order.
    static std::vector<Resource*> records_of(uint32_t index) {
        std::vector<Resource*> found;
        collect(res_engine.root(), index, found);
        return found;
    }

    WorkFolder folder;

private:
    static void collect(Resource* record, uint32_t index, std::vector<Resource*>& found) {
        for (Resource* child = record->firstChild(); child != nullptr;
             child = child->nextSibling()) {
            if (child->id >> 16 == index) {
                found.push_back(child);
            }
            collect(child, index, found);
        }
    }
};
