#pragma once

// The File natives in a copy of the bindings' data folder ("cars.rpk",
// "trucks.rpk" and "cars\racers.rpk", the parents of restored meshes and
// textures), through the steps of scripts/Files.java, with save files from
// savewrite manifests and the file bytes read back.

#include "bindings/bind_statics.h"
#include "platform/sys_file.h"
#include "tests/bindings/BindingsTest.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class FileBindingsTest : public BindingsTest {
public:
    FileBindingsTest() { withData = true; }

    static std::vector<std::uint8_t> bytesOf(const char* name) {
        std::ifstream in(name, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>());
    }
    static void writeText(const char* name, const std::string& text) {
        std::ofstream out(name, std::ios::binary);
        out << text;
    }
    // savewrite's file of the manifest text; false when it refuses.
    static bool saveWrite(const std::string& manifest, const char* output) {
        writeText("save.manifest", manifest);
        const std::string command =
            std::string(VARNOK_SAVEWRITE) + " save.manifest " + output + " 2>savewrite.err";
        return std::system(command.c_str()) == 0;
    }
    // Files.open(name, mode).
    int open(const char* name, int mode) {
        return callOn("Files", "open", {stringValue(name), intValue(mode)}).integer;
    }
    int step(const char* method, const std::vector<Value>& arguments = {}) {
        return callOn("Files", method, arguments).integer;
    }
    // The engine id of a package-relative id.
    static std::uint32_t idIn(const char* package, std::uint32_t relative) {
        return res_engine.idInPackage(package, relative);
    }
    // The records under a save-file parent.
    static int childCount(ResourceRef& parent) {
        Resource* record = parent.getResource();
        int count = 0;
        for (Resource* child = record != nullptr ? record->firstChild() : nullptr; child != nullptr;
             child = child->nextSibling()) {
            ++count;
        }
        return count;
    }
};
