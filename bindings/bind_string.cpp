// The natives of the script class String. A String's "ptr" holds the token
// of its pooled text; every String result is the one pooled String of its
// text.
#include "bindings/bind_conventions.h"
#include "bindings/bind_natives.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/StringPool.h"
#include "script/runtime/vm_fields.h"

#include <cstdint>

namespace {

// The longest text append works on, terminator excluded.
constexpr int kAppendLength = 255;
// Texts token splits on the stack; longer ones (with their terminator) go to
// the heap.
constexpr int kTokenBuffer = 256;

// The text of the String the method was called on; null when it has none.
const char* own_text(CallInfo* info) {
    Instance* self = nullptr;
    info->parseParameters(&self);
    return info->machine->stringText(self);
}

// Gives the String's reference to its text back to the pool. "ptr" is
// cleared after the release: finalize runs again when the collector frees a
// String that a script finalized itself, and that second run must find no
// text, or it would drop a reference that another holder of a shared text
// still owns.
std::intptr_t string_finalize(CallInfo* info) {
    Instance* self = nullptr;
    info->parseParameters(&self);
    const char* text = info->machine->stringText(self);
    if (text == nullptr) {
        return 0;
    }
    StringPool* pool = info->machine->strings();
    pool->setString(text, nullptr);
    pool->release(text);
    vm_set_int_field_at(self, 0, 0);
    return 0;
}

// token(n, separators): token n (from 0) of the text split as strtok does
// (runs of separators skipped); null when there are fewer tokens, for a
// negative n or for null separators. The text is split in a copy: on the
// stack, or on the heap when it does not fit with its terminator.
std::intptr_t string_token(CallInfo* info) {
    Instance* self = nullptr;
    std::int32_t index = 0;
    std::uintptr_t separatorsToken = 0;
    info->parseParameters(&self, &index, &separatorsToken);
    const char* text = info->machine->stringText(self);
    const char* separators = bind_text_of(separatorsToken);
    if (text == nullptr || separators == nullptr || index < 0) {
        return 0;
    }
    const int size = sys_strlen(text) + 1;
    char local[kTokenBuffer];
    char* copy = size > kTokenBuffer ? static_cast<char*>(sys_alloc(size)) : local;
    if (copy == nullptr) {
        return 0;
    }
    sys_strncpy(copy, text, size);
    char* cursor = nullptr;
    char* token = sys_strtok(copy, separators, &cursor);
    for (std::int32_t n = 0; n < index && token != nullptr; ++n) {
        token = sys_strtok(nullptr, separators, &cursor);
    }
    Instance* result = token != nullptr ? bind_new_string(info, token) : nullptr;
    if (copy != local) {
        sys_free(copy);
    }
    return bind_result(result);
}

// "%d" of the text; 0 when it does not start with a number.
std::intptr_t string_int_value(CallInfo* info) {
    std::int32_t value = 0;
    sys_sscanf(own_text(info), "%d", &value);
    return value;
}

// "%f" of the text (no exponents: "1e3" reads 1.0); 0.0 when it does not
// start with a number.
float string_float_value(CallInfo* info) {
    float value = 0.0f;
    sys_sscanf(own_text(info), "%f", &value);
    return value;
}

// append(c): the text (its first 255 characters) with the character c added
// for c >= 32 while it is shorter than 255; backspace (8) takes the last
// character off instead; other control codes leave it as it is.
std::intptr_t string_append(CallInfo* info) {
    Instance* self = nullptr;
    std::int32_t character = 0;
    info->parseParameters(&self, &character);
    const char* text = info->machine->stringText(self);
    char buffer[kAppendLength + 1];
    sys_strncpy(buffer, text != nullptr ? text : "", kAppendLength + 1);
    int length = sys_strlen(buffer);
    if (character == 8) {
        if (length > 0) {
            buffer[length - 1] = '\0';
        }
    } else if (character >= 32 && length < kAppendLength) {
        buffer[length] = static_cast<char>(character);
        buffer[length + 1] = '\0';
    }
    return bind_result(bind_new_string(info, buffer));
}

// The text's length in bytes; 0 for a String whose text is gone.
std::intptr_t string_length(CallInfo* info) {
    const char* text = own_text(info);
    return text != nullptr ? sys_strlen(text) : 0;
}

} // namespace

void bind_string_natives(JavaMachine* machine) {
    machine->addNative("LString;", "finalize", "()V", string_finalize);
    machine->addNative("LString;", "token", "(ILString;)LString;", string_token);
    machine->addNative("LString;", "intValue", "()I", string_int_value);
    machine->addNative("LString;", "floatValue", "()F", string_float_value);
    machine->addNative("LString;", "append", "(I)LString;", string_append);
    machine->addNative("LString;", "length", "()I", string_length);
}
