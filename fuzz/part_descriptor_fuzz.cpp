// Part descriptors (".cfg" texts of the "part" native type) as a game type's
// "KCFG" chunk hands them over: a NUL-ended copy named by a TOKEN_TEXT token,
// "- N L" as the creation text, then the type's load (every keyword handler,
// the physics definitions they make and the slot placement), unload and
// deletion. Mesh files the text names are looked for in a fresh folder of
// the process's own.

#include "physics/PhysicsWorld.h"
#include "platform/sys_memory.h"
#include "platform/sys_token.h"
#include "resources/ResourceEngine.h"
#include "vehicles/PartType.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void start_once() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    const char* base = std::getenv("TMPDIR");
    std::string folder =
        std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/varnok-fuzz-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) {
        std::perror("part_descriptor_fuzz: working folder");
        std::abort();
    }
    res_engine.init();
    phys_world->init();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_once();
    if (size > 1 << 20) {
        return 0;
    }
    int length = static_cast<int>(size);
    char* text = static_cast<char*>(sys_alloc(length + 1));
    if (text == nullptr) {
        return 0;
    }
    std::memcpy(text, data, size);
    text[length] = 0;
    int token = sys_token_of(text, TOKEN_TEXT);
    char creation[48];
    std::snprintf(creation, sizeof(creation), "- %d %d", token, length);
    GameType* type = car_make_part_type(creation, nullptr);
    if (type != nullptr) {
        type->load();
        delete type;
    }
    sys_token_drop(text);
    sys_free(text);
    return 0;
}
