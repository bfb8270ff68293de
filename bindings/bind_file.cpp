// The natives of the script class File: save files through the FileState in
// "ptr" (a TOKEN_FILE token), and the whole-file operations. Names are data
// names (bind_data_name.h): one that would leave the data folder is refused
// as a file that is not there.
#include "bindings/FileState.h"
#include "bindings/bind_conventions.h"
#include "bindings/bind_data_name.h"
#include "bindings/bind_natives.h"
#include "bindings/bind_statics.h"
#include "platform/sys_file.h"
#include "platform/sys_token.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/vm_fields.h"

#include <cstdint>
#include <cstring>

namespace {

// Null when the object is null or its first field yields no file state, which callers take as no
// open file.
FileState* state_of(Instance* self) {
    if (self == nullptr) {
        return nullptr;
    }
    return static_cast<FileState*>(sys_token_get(vm_get_int_field_at(self, 0), TOKEN_FILE));
}

FileState* own_state(CallInfo* info) {
    return state_of(bind_self(info));
}

// Closes the state (its trailer written when writing) and frees it; "ptr"
// is 0 afterwards.
void free_state(Instance* self, FileState* state) {
    // The token goes before the state, so it cannot lead to freed memory. self must not be null,
    // as "ptr" is written even without a state.
    if (state != nullptr) {
        sys_token_drop(state);
        delete state;
    }
    vm_set_int_field_at(self, 0, 0);
}

// open(mode): 0 reads, 1 writes the file the "name" field names. A file
// still open in this object is closed first as close closes it.
std::intptr_t file_open(CallInfo* info) {
    Instance* self = nullptr;
    std::int32_t mode = 0;
    info->parseParameters(&self, &mode);
    if (self == nullptr) {
        return 0;
    }
    // Checked before the state is touched, so a bad mode leaves a file already open as it was.
    if (mode != FILE_STATE_READ && mode != FILE_STATE_WRITE) {
        bind_fatal("vm_file_open: invalid file open mode");
        return 0;
    }
    const char* name = info->machine->stringText(vm_get_instance_field(self, "name", "LString;"));
    FileState* state = state_of(self);
    // A fresh state is in no field yet, so each path below must either free it or store its token.
    if (state == nullptr) {
        state = new FileState;
    }
    // Without the statics both parents are this empty handle.
    ResourceRef noParent;
    ResourceRef& textures = bind_statics != nullptr ? bind_statics->saveTextureParent : noParent;
    ResourceRef& meshes = bind_statics != nullptr ? bind_statics->saveMeshParent : noParent;
    // The name is tested first, so a refused one never reaches state->open. Either failure also
    // frees a state left from an earlier open, and "ptr" becomes 0: after a failed open the object
    // has no file, even if it had one before.
    if (!bind_is_data_name(name) || state->open(name, mode, textures, meshes) == 0) {
        free_state(self, state);
        return 0;
    }
    vm_set_int_field_at(self, 0, sys_token_of(state, TOKEN_FILE));
    return 1;
}

std::intptr_t file_close(CallInfo* info) {
    Instance* self = bind_self(info);
    // free_state writes to the object, so a null one is turned away here.
    if (self != nullptr) {
        free_state(self, state_of(self));
    }
    return 0;
}

// write(int) and write(float): the value's 4 bytes.
std::intptr_t file_write_value(CallInfo* info) {
    Instance* self = nullptr;
    // One native serves both signatures: an int or a float lands in the same 4 bytes, and the copy
    // below takes the bits unchanged. Writing 1.0f thus passes 0x3F800000 to writeValue, and
    // writing the int 1 passes 1.
    union {
        std::int32_t integer;
        float real;
    } value = {0};
    info->parseParameters(&self, &value);
    FileState* state = state_of(self);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return state != nullptr ? state->writeValue(bits) : 0;
}

std::intptr_t file_write_resource(CallInfo* info) {
    Instance* self = nullptr;
    std::uintptr_t pointer = 0;
    info->parseParameters(&self, &pointer);
    FileState* state = state_of(self);
    // Only the state is checked here: a null object or a dead token reaches writeResource as a
    // null handle.
    return state != nullptr ? state->writeResource(bind_handle_arg(pointer)) : 0;
}

std::intptr_t file_write_string(CallInfo* info) {
    Instance* self = nullptr;
    std::uintptr_t pointer = 0;
    info->parseParameters(&self, &pointer);
    FileState* state = state_of(self);
    return state != nullptr ? state->writeString(bind_text_of(pointer)) : 0;
}

std::intptr_t file_read_int(CallInfo* info) {
    FileState* state = own_state(info);
    // Narrowed to a signed 32-bit value before widening, so stored bits 0xFFFFFFFF read as -1
    // where the result is 64 bits wide. No open file reads as 0, just like a stored 0.
    return state != nullptr ? static_cast<std::int32_t>(state->readValue()) : 0;
}

float file_read_float(CallInfo* info) {
    FileState* state = own_state(info);
    const std::uint32_t bits = state != nullptr ? state->readValue() : 0;
    float value = 0.0f;
    // The bits are copied, not converted: 0x3F800000 reads as 1.0, where a cast would give
    // 1065353216.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

std::intptr_t file_read_res_id(CallInfo* info) {
    FileState* state = own_state(info);
    return state != nullptr ? static_cast<std::int32_t>(state->readResourceId()) : 0;
}

std::intptr_t file_read_string(CallInfo* info) {
    FileState* state = own_state(info);
    const char* text = nullptr;
    int length = 0;
    if (state == nullptr || !state->readString(&text, &length)) {
        return 0;
    }
    return bind_result(info->machine->newString(text, length));
}

// The two names of copy and move; false unless both are data names.
bool two_names(CallInfo* info, const char** source, const char** target) {
    std::uintptr_t first = 0;
    std::uintptr_t second = 0;
    // These natives have no receiver, so null takes the place where the others pass self.
    info->parseParameters(nullptr, &first, &second);
    *source = bind_text_of(first);
    *target = bind_text_of(second);
    // A null String needs no test of its own, since bind_is_data_name refuses null.
    return bind_is_data_name(*source) && bind_is_data_name(*target);
}

const char* one_name(CallInfo* info) {
    std::uintptr_t pointer = 0;
    info->parseParameters(nullptr, &pointer);
    const char* name = bind_text_of(pointer);
    return bind_is_data_name(name) ? name : nullptr;
}

std::intptr_t file_copy(CallInfo* info) {
    const char* source = nullptr;
    const char* target = nullptr;
    return two_names(info, &source, &target) ? sys_file_copy(source, target) : -1;
}

// Never over an existing target (the file layer's move refuses then).
std::intptr_t file_move(CallInfo* info) {
    const char* source = nullptr;
    const char* target = nullptr;
    return two_names(info, &source, &target) ? sys_file_move(source, target) : -1;
}

std::intptr_t file_delete(CallInfo* info) {
    const char* name = one_name(info);
    return name != nullptr ? sys_file_delete(name) : -1;
}

std::intptr_t file_exists(CallInfo* info) {
    const char* name = one_name(info);
    // A refused name answers 0, not -1 as in the other whole-file natives: a script testing for
    // non-zero would take -1 as present.
    return name != nullptr ? sys_file_exists(name) : 0;
}

} // namespace

void bind_file_natives(JavaMachine* machine) {
    machine->addNative("LFile;", "open", "(I)I", file_open);
    machine->addNative("LFile;", "close", "()V", file_close);
    machine->addNative("LFile;", "delete", "(LString;)I", file_delete);
    machine->addNative("LFile;", "copy", "(LString;LString;)I", file_copy);
    machine->addNative("LFile;", "move", "(LString;LString;)I", file_move);
    machine->addNative("LFile;", "exists", "(LString;)I", file_exists);
    machine->addNative("LFile;", "write", "(I)I", file_write_value);
    // The four writes differ by signature alone, and the int and float ones share a function.
    machine->addNative("LFile;", "write", "(F)I", file_write_value);
    machine->addNative("LFile;", "write", "(LResourceRef;)I", file_write_resource);
    machine->addNative("LFile;", "write", "(LString;)I", file_write_string);
    machine->addNative("LFile;", "readInt", "()I", file_read_int);
    machine->addNative("LFile;", "readFloat", "()F", file_read_float);
    machine->addNative("LFile;", "readResID", "()I", file_read_res_id);
    machine->addNative("LFile;", "readString", "()LString;", file_read_string);
}
