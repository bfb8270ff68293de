// The natives of the script class String. A String's "ptr" holds the token
// of its pooled text.
#include "bindings/bind_natives.h"

#include "script/runtime/CallInfo.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/StringPool.h"
#include "script/runtime/vm_fields.h"

#include <cstdint>

namespace {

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

} // namespace

void bind_string_natives(JavaMachine* machine) {
    machine->addNative("LString;", "finalize", "()V", string_finalize);
}
