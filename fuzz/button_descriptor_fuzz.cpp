// Button descriptors (".cfg" texts of the "button" native type) as a game
// type's "KCFG" chunk hands them over: a NUL-ended copy named by a TOKEN_TEXT
// token, "- N L" as the creation text, then the type's load (both keyword
// handlers and the definitions they make), one button placed from it, pressed,
// held in by "status 2" and destroyed, the type's unload and deletion. The
// fuzz folder holds "Meshes\hull.msh" (the cube from 0 to 2), which
// descriptors may name as a body; any other mesh file is missing.

#include "fuzz/support/fuzz_native_object.h"
#include "platform/sys_token.h"
#include "world/types/ButtonType.h"

#include <cstddef>
#include <cstdint>

namespace {

// A body's mesh file that is not there is the physics' own fatal error.
const char* const kErrors[] = {"Fatal! Missing mesh file", nullptr};

void send(GameType* type, NativeInstance* record, uint32_t code, const char* text) {
    int32_t token = sys_token_of(text, TOKEN_TEXT);
    type->handleEvent(record, nullptr, code, token);
    sys_token_drop(text);
}

// A click and a hold, which move the button's body.
void press(GameType* type, NativeInstance* record) {
    send(type, record, WORLD_GUI_EVENT, "1 0");
    send(type, record, 16, "status 2");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_descriptor_input(data, size, world_make_button_type, "1,2,3,0.5,0,0", press,
                                 kErrors);
}
