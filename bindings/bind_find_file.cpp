// The natives of the script class FindFile: a folder listing of the file
// layer behind the object's "handle" field, which holds the token of a small
// record naming the listing (a failed listing leaves its negative result), so
// a number a script puts there never steps or closes another listing.
#include "bindings/bind_conventions.h"
#include "bindings/bind_data_name.h"
#include "bindings/bind_natives.h"
#include "platform/sys_file.h"
#include "platform/sys_token.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/vm_fields.h"

#include <cstdint>
#include <cstring>

namespace {

struct FindListing {
    int listing = -1;
};

// "handle" when no listing was made (nothing matched the pattern or it was
// refused).
constexpr int kNoListing = -2;

FindListing* listing_of(Instance* self) {
    if (self == nullptr) {
        return nullptr;
    }
    return static_cast<FindListing*>(
        sys_token_get(vm_get_int_field(self, "handle"), TOKEN_FIND_LISTING));
}

void close_listing(Instance* self) {
    if (FindListing* record = listing_of(self)) {
        sys_dir_close(record->listing);
        sys_token_drop(record);
        delete record;
        vm_set_int_field(self, "handle", -1);
    }
}

// The first entry from name on that is neither "." nor ".." and, with flags
// bit 0, not a folder, as a String; null when the listing ends first.
std::intptr_t deliver(CallInfo* info, Instance* self, FindListing* record, char* name,
                      int isDirectory) {
    const int flags = vm_get_int_field(self, "flags");
    for (;;) {
        const bool dots = std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
        if (!dots && ((flags & 1) == 0 || isDirectory == 0)) {
            return bind_result(bind_new_string(info, name));
        }
        if (sys_dir_next(record->listing, name, &isDirectory) != 0) {
            return 0;
        }
    }
}

// first(pattern, flags): lists the folder (names sorted without regard to
// case); a listing the object still holds is closed first.
std::intptr_t find_first(CallInfo* info) {
    Instance* self = nullptr;
    std::uintptr_t pattern = 0;
    std::int32_t flags = 0;
    info->parseParameters(&self, &pattern, &flags);
    if (self == nullptr) {
        return 0;
    }
    close_listing(self);
    vm_set_int_field(self, "flags", flags);
    const char* text = bind_text_of(pattern);
    char name[256] = {};
    int isDirectory = 0;
    const int listing =
        bind_is_data_name(text) ? sys_dir_open(text, name, &isDirectory) : kNoListing;
    if (listing < 0) {
        vm_set_int_field(self, "handle", listing);
        return 0;
    }
    auto* record = new FindListing;
    record->listing = listing;
    const int token = sys_token_of(record, TOKEN_FIND_LISTING);
    if (token == 0) {
        sys_dir_close(listing);
        delete record;
        vm_set_int_field(self, "handle", kNoListing);
        return 0;
    }
    vm_set_int_field(self, "handle", token);
    return deliver(info, self, record, name, isDirectory);
}

std::intptr_t find_next(CallInfo* info) {
    Instance* self = bind_self(info);
    FindListing* record = listing_of(self);
    if (record == nullptr) {
        return 0;
    }
    char name[256] = {};
    int isDirectory = 0;
    if (sys_dir_next(record->listing, name, &isDirectory) != 0) {
        return 0;
    }
    return deliver(info, self, record, name, isDirectory);
}

std::intptr_t find_close(CallInfo* info) {
    close_listing(bind_self(info));
    return 0;
}

} // namespace

void bind_find_file_natives(JavaMachine* machine) {
    machine->addNative("LFindFile;", "first", "(LString;I)LString;", find_first);
    machine->addNative("LFindFile;", "next", "()LString;", find_next);
    machine->addNative("LFindFile;", "close", "()V", find_close);
}
