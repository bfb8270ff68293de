// The natives of the script classes Text and MouseCursor: a text instance on
// the screen that shows the object's "text" field, and the points of the
// cursor object the "cursor" field names.
#include "bindings/bind_conventions.h"
#include "bindings/bind_natives.h"
#include "platform/Vector3.h"
#include "platform/sys_memory.h"
#include "render/rnd_text_width.h"
#include "resources/RenderInstanceData.h"
#include "resources/ResourceRef.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/vm_fields.h"
#include "world/RenderRef.h"

#include <cstdint>
#include <cstring>

namespace {

// What a text instance shows before its first update.
char kNoText[] = "";
// The style value of the instances made here.
constexpr std::uint32_t kTextStyle = 2;

// The data of the text instance the object's "renderinst" names.
RenderInstanceData* text_data(Instance* self) {
    ResourceRef* instance = self != nullptr ? vm_get_resref_field(self, "renderinst") : nullptr;
    return instance != nullptr ? RenderRef::acquireData(*instance) : nullptr;
}

// create(parent id, text type, x, y): an empty white text at (x, y).
std::intptr_t text_create(CallInfo* info) {
    Instance* self = nullptr;
    std::int32_t parentId = 0;
    std::uintptr_t typePointer = 0;
    float x = 0.0f;
    float y = 0.0f;
    info->parseParameters(&self, &parentId, &typePointer, &x, &y);
    ResourceRef* instance = self != nullptr ? vm_get_resref_field(self, "renderinst") : nullptr;
    if (instance == nullptr) {
        return 0;
    }
    ResourceRef parent;
    parent.set(static_cast<std::uint32_t>(parentId));
    ResourceRef none;
    ResourceRef* type = bind_handle_arg(typePointer);
    RenderRef::createText(*instance, parent, kNoText, Vector3{x, y, 0.0f},
                          type != nullptr ? *type : none, 0xFFFFFFFFu, kTextStyle);
    return 0;
}

std::intptr_t text_change_color(CallInfo* info) {
    Instance* self = nullptr;
    std::int32_t colour = 0;
    info->parseParameters(&self, &colour);
    if (RenderInstanceData* data = text_data(self)) {
        data->textColour = static_cast<std::uint32_t>(colour);
    }
    return 0;
}

std::intptr_t text_change_align(CallInfo* info) {
    Instance* self = nullptr;
    std::int32_t align = 0;
    info->parseParameters(&self, &align);
    if (RenderInstanceData* data = text_data(self)) {
        data->textAlignment = align;
    }
    return 0;
}

// The instance shows a copy of the "text" field's text (the empty text for
// null), which it owns: the String may be collected while it is shown.
std::intptr_t text_update(CallInfo* info) {
    Instance* self = bind_self(info);
    RenderInstanceData* data = text_data(self);
    if (data == nullptr) {
        return 0;
    }
    Instance* string = vm_get_instance_field(self, "text", "LString;");
    const char* text = string != nullptr ? info->machine->stringText(string) : nullptr;
    char* shown = kNoText;
    int size = 0;
    if (text != nullptr && text[0] != '\0') {
        size = static_cast<int>(std::strlen(text)) + 1;
        shown = static_cast<char*>(sys_alloc(size));
        if (shown == nullptr) {
            return 0;
        }
        std::memcpy(shown, text, static_cast<std::size_t>(size));
    }
    if ((data->flags & RES_RINST_OWNS_TEXT) != 0) {
        sys_free(data->text);
    }
    data->text = shown;
    data->textSize = size;
    if (size > 0) {
        data->flags |= RES_RINST_OWNS_TEXT;
    } else {
        data->flags &= ~static_cast<std::uint32_t>(RES_RINST_OWNS_TEXT);
    }
    return 0;
}

float text_get_width_pixels(CallInfo* info) {
    std::uintptr_t textPointer = 0;
    std::uintptr_t typePointer = 0;
    info->parseParameters(nullptr, &textPointer, &typePointer);
    ResourceRef* type = bind_handle_arg(typePointer);
    const char* text = bind_text_of(textPointer);
    return type != nullptr && text != nullptr ? rnd_text_width_pixels(*type, text) : 0.0f;
}

// The point the cursor object writes for the getInfo code; without a
// cursor the program ends with the text.
std::intptr_t cursor_point(CallInfo* info, int code, const char* fatal) {
    Instance* self = bind_self(info);
    ResourceRef* cursor = self != nullptr ? vm_get_resref_field(self, "cursor") : nullptr;
    if (cursor == nullptr) {
        bind_fatal(fatal);
        return 0;
    }
    return bind_result(bind_info_vector(info, *cursor, code));
}

std::intptr_t cursor_get_picked_pos(CallInfo* info) {
    return cursor_point(info, 59, "Mighty Mouse ERROR");
}

std::intptr_t cursor_get_pos(CallInfo* info) {
    return cursor_point(info, 2, "Mighty Mouse ERROR 2");
}

} // namespace

void bind_text_natives(JavaMachine* machine) {
    machine->addNative("LText;", "create", "(ILResourceRef;FF)V", text_create);
    machine->addNative("LText;", "changeColor", "(I)V", text_change_color);
    machine->addNative("LText;", "changeAlign", "(I)V", text_change_align);
    machine->addNative("LText;", "update", "()V", text_update);
    machine->addNative("LText;", "getWidthPixels", "(LString;LResourceRef;)F",
                       text_get_width_pixels);
}

void bind_mouse_cursor_natives(JavaMachine* machine) {
    machine->addNative("LMouseCursor;", "getPickedPos", "()LVector3;", cursor_get_picked_pos);
    machine->addNative("LMouseCursor;", "getPos", "()LVector3;", cursor_get_pos);
}
