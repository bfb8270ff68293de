/*
 * Runs an inventory slot: a button with a text label and a hook object under which another item
 * can be held. createInstance loads the type if needed, then makes the body with its label, the
 * look and the hook. The label instance reads the record's own buffer, so "refresh" changes the
 * shown text by rewriting that buffer, and destroyInstance has to redirect the instance before the
 * record goes. What is not special to the slot is left to ButtonType.
 */
#include "world/types/InvitemType.h"

#include "physics/RigidBody.h"
#include "platform/Matrix3.h"
#include "platform/Vector3.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/RenderInstanceData.h"
#include "resources/Resource.h"
#include "resources/ResourceEngine.h"
#include "resources/res_create.h"
#include "resources/res_data_line.h"
#include "resources/res_types.h"
#include "world/GameRef.h"
#include "world/RenderRef.h"
#include "world/types/world_type_info.h"

#include <new>

namespace {

// The kind getInfo 7 answers for an inventory item.
constexpr int32_t kItemKind = 11;
// The label's look: its text type, colour and style value, and the flag of
// its render instance data that the item sets.
constexpr uint32_t kTextType = 35;
constexpr uint32_t kLabelColour = 0xFF00FF00u;
constexpr uint32_t kLabelStyle = 2;
constexpr uint32_t kLabelFlag = 2;
// The game type of the hook.
constexpr uint32_t kHookType = 49;
// What a label instance shows once its item is gone.
char no_label[1] = {};

// The label from a record's name, at most 31 characters ("%31s").
void take_name(char* label, const Resource* record) {
    // Emptied first, so a null record or a missing name gives an empty label and not the previous
    // one. Reading stops at white space: "blue box" becomes "blue".
    label[0] = 0;
    if (record != nullptr && record->alias != nullptr) {
        sys_sscanf(record->alias, "%31s", label);
    }
}

void make_hook(InvitemInstance* item, ResourceRef& object) {
    ResourceRef hookType;
    hookType.setId(res_engine.idInPackage("system.rpk", kHookType));
    Resource* hook = res_create_game_instance(object, hookType, "", "hook");
    // Without a hook the item still works. Its handle stays empty and heldItem answers null.
    if (hook == nullptr) {
        return;
    }
    // Bound before setWorldTreeRoot, which makes the hook the root of its own tree through this
    // very handle.
    item->hook.bind(hook);
    hook->flags |= RIF_WORLDTREEROOT | RIF_WORLDTREELEAF;
    hook->setWorldTreeRoot(item->hook);
}

} // namespace

NativeInstance* InvitemType::createInstance(ResourceRef& object, const char* params) {
    // The first item made loads the type, and later ones find the count above zero.
    if (loadCount == 0) {
        load();
    }
    auto* item = new (std::nothrow) InvitemInstance;
    if (item == nullptr) {
        return nullptr;
    }
    item->self.assign(object);
    item->textType.setId(res_engine.idInPackage("frontend.rpk", kTextType));
    // Filled before createText is handed the buffer. Nothing is held yet, so the item shows its
    // own name.
    take_name(item->label, object.getResource());
    item->status = 1;
    Vector3 position;
    Matrix3 rotation;
    world_read_pose(params, position, rotation);
    // A type without a body definition gives an item with neither body nor label. It still has its
    // look and hook, but handleEvent ignores its events.
    if (body.bodyDefinition() != nullptr) {
        placeBody(item, object, position, rotation);
        RenderInstanceData* label =
            RenderRef::createText(item->labelInstance, object, item->label, position,
                                  item->textType, kLabelColour, kLabelStyle);
        if (label != nullptr) {
            label->flags |= kLabelFlag;
        }
    }
    placeLook(item, object);
    make_hook(item, object);
    GameRef::setEventMask(item->self, WORLD_BUTTON_EVENT_MASK);
    return item;
}

int InvitemType::destroyInstance(NativeInstance* record, int mode) {
    auto* item = static_cast<InvitemInstance*>(record);
    // The label may live on elsewhere (moved by setParent) until its
    // destruction: it must not read the freed record.
    if (item->labelInstance.getResource() != nullptr) {
        RenderInstanceData* label = RenderRef::acquireData(item->labelInstance);
        // This compares addresses, not characters: only an instance that still reads this record's
        // buffer is redirected. The replacement is static and so outlives every item.
        if (label != nullptr && label->text == item->label) {
            label->text = no_label;
        }
        item->labelInstance.destroy();
    }
    item->hook.destroy();
    // Comes last because it frees the record, whose label and hook handles are used above.
    return ButtonType::destroyInstance(item, mode);
}

Resource* InvitemType::heldItem(InvitemInstance* item) {
    Resource* hook = item->hook.getResource();
    if (hook == nullptr) {
        return nullptr;
    }
    // The item's own instances can be children of the hook too, so they are skipped by id. With
    // the children label, look and a third object, the third is the answer.
    for (Resource* child = hook->firstChild(); child != nullptr; child = child->nextSibling()) {
        uint32_t id = child->id;
        if (id != item->physics.id() && id != item->render.id() && id != item->labelInstance.id()) {
            return child;
        }
    }
    return nullptr;
}

void InvitemType::handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                              int32_t argument) {
    (void)sender;
    auto* item = static_cast<InvitemInstance*>(record);
    // Only text events count, and only while the item has a body.
    if (code != 16 || world_button_body(item->physics) == nullptr) {
        return;
    }
    const char* text = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT));
    char word[RES_TEXT_WORD_SIZE];
    if (text == nullptr || !res_line_key(text, word) ||
        sys_strcmp_case(word, "refresh", true) != 0) {
        return;
    }
    Resource* held = heldItem(item);
    // Overwriting the buffer in place is enough, as the label instance reads it directly. An empty
    // hook brings back the item's own name.
    take_name(item->label, held != nullptr ? held : item->self.getResource());
}

int32_t InvitemType::getInfo(NativeInstance* record, int code, int32_t argument) {
    auto* item = static_cast<InvitemInstance*>(record);
    switch (code) {
    case 7:
        return kItemKind;
    case 37: {
        // heldItem returns a plain pointer, while world_info_bind_out takes a handle, so a local
        // one is bound for the call.
        ResourceRef held;
        held.bind(heldItem(item));
        return world_info_bind_out(held, argument);
    }
    case 38:
        return world_info_bind_out(item->hook, argument);
    // Codes not listed here are answered as for a button.
    default:
        return ButtonType::getInfo(record, code, argument);
    }
}

GameType* world_make_invitem_type(const char* parameters, Resource* gameType) {
    auto* type = new (std::nothrow) InvitemType;
    if (type != nullptr) {
        type->create(parameters, gameType, false);
    }
    return type;
}
