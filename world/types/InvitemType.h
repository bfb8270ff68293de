#pragma once

#include "resources/ResourceRef.h"
#include "world/types/ButtonType.h"

#include <cstdint>

// Room of an inventory item's label, terminator included ("%31s").
constexpr int WORLD_ITEM_LABEL_SIZE = 32;

// The record of one inventory item: a button's, with the label text
// instance and its text type, the label the instance shows (the instance
// reads this buffer, so a new label shows at once) and the "hook" game
// object under which the held item is placed.
class InvitemInstance : public ButtonInstance {
public:
    ResourceRef labelInstance;
    ResourceRef textType;
    char label[WORLD_ITEM_LABEL_SIZE] = {};
    ResourceRef hook;
};

// The native game type "invitem": an inventory slot of the garage and the
// menus. It reads the descriptor of a button (always from its file), shows
// a label (the held item's name, or its own) and owns a "hook" child object
// that is its own world-tree root, under which the held item is placed. It
// does not move when clicked. Game thread only.
class InvitemType : public ButtonType {
public:
    // Loads the type when needed, then places the item from the parameters
    // "%f,%f,%f,%f,%f,%f": with a body, the body and the label "r_text" of
    // "frontend.rpk" 35 at the position; the look; the hook (a game object
    // of "system.rpk" 49); the event mask.
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    // Queues the physics, render and label instances and the hook (with what
    // it holds) for destruction, the label's text pointed away from the
    // record first; frees the record. Result 1.
    int destroyInstance(NativeInstance* record, int mode) override;
    // While the item has a body: "refresh" takes the held item's name (the
    // item's own without one) as the label.
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override;
    // 6: the type's own resource; 7: 11; 37: the held item; 38: the hook;
    // others as a button's.
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override;

    // The held item: the first child of the hook that is none of the item's
    // own instances; null when there is none.
    static Resource* heldItem(InvitemInstance* item);
};

// The "invitem" row's factory of the native type table.
GameType* world_make_invitem_type(const char* parameters, Resource* gameType);
