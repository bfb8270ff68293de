// Text instances: a borrowed text, or a buffer the instance owns and game
// code formats into.
#include "platform/Bound.h"
#include "platform/Vector3.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "resources/InstanceResource.h"
#include "resources/RenderInstanceData.h"
#include "resources/ResourceRef.h"
#include "resources/res_types.h"
#include "world/RenderRef.h"

#include <cstdarg>

namespace {

// A text instance under parent placed at position and never culled; its
// data, or null (no instance is left then).
RenderInstanceData* make_text(ResourceRef& handle, ResourceRef& parent, const char* alias,
                              const Vector3& position, ResourceRef& type, std::uint32_t colour,
                              std::uint32_t style) {
    if (RenderRef::create(handle, parent, type, alias) == 0) {
        return nullptr;
    }
    // The cast relies on create having just bound the handle to a render instance.
    auto* record = static_cast<InstanceResource*>(handle.getResource());
    RenderInstanceData* data = RenderRef::acquireData(handle);
    if (data == nullptr) {
        return nullptr;
    }
    // A new instance has no bones, so asking for the id makes the one that carries the position.
    // The null angles below give the identity rotation.
    std::uint32_t bone = RenderRef::getBoneId(handle, "bone00");
    RenderRef::setBoneMatrixYpr(handle, bone, nullptr, &position, nullptr);
    record->bound.mode = BOUND_INF;
    data->textColour = colour;
    data->textFlags = style;
    return data;
}

} // namespace

RenderInstanceData* RenderRef::createText(ResourceRef& handle, ResourceRef& parent,
                                          const char* text, const Vector3& position,
                                          ResourceRef& type, std::uint32_t colour,
                                          std::uint32_t style) {
    RenderInstanceData* data = make_text(handle, parent, "r_text", position, type, colour, style);
    if (data != nullptr) {
        // The cast only fits the field's type: RES_RINST_OWNS_TEXT is not set here, so printf
        // refuses to write into the caller's text.
        data->text = const_cast<char*>(text);
    }
    return data;
}

char* RenderRef::createTextBuffer(ResourceRef& handle, ResourceRef& parent, int size,
                                  const Vector3& position, ResourceRef& type, std::uint32_t colour,
                                  std::uint32_t style) {
    // The buffer comes before the instance, so a size of 0 or less, or a failed allocation, ends
    // the call with nothing to undo.
    auto* buffer = size > 0 ? static_cast<char*>(sys_alloc(size)) : nullptr;
    if (buffer == nullptr) {
        return nullptr;
    }
    // Makes the text an empty string until the first printf.
    sys_zero(buffer, static_cast<unsigned>(size));
    RenderInstanceData* data = make_text(handle, parent, "r_text2", position, type, colour, style);
    if (data == nullptr) {
        // The instance has not taken the buffer yet, so it must be freed here.
        sys_free(buffer);
        return nullptr;
    }
    // Text, size and flag belong together: printf needs all three before it writes. From the flag
    // on the buffer is the instance's, and the caller must not free the returned pointer.
    data->text = buffer;
    data->textSize = size;
    data->flags |= RES_RINST_OWNS_TEXT;
    return buffer;
}

int RenderRef::printf(ResourceRef& handle, const char* format, ...) {
    RenderInstanceData* data = format != nullptr ? acquireData(handle) : nullptr;
    // A borrowed text belongs to its caller, who alone knows its size.
    if (data == nullptr || (data->flags & RES_RINST_OWNS_TEXT) == 0 || data->text == nullptr ||
        data->textSize <= 0) {
        // Leaves before va_start, so no va_end is owed. The result is the same as after
        // formatting, so callers cannot tell the two apart.
        return 0;
    }
    va_list args;
    va_start(args, format);
    // Starts at the front of the buffer on each call, replacing the former text. A size of 16
    // holds at most 15 characters and the terminator.
    sys_vsnprintf(data->text, data->textSize, format, args);
    va_end(args);
    return 0;
}
