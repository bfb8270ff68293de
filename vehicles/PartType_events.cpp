// What a part does with its events: hits, collisions, its loose check and
// the garage's text commands.
#include "physics/ContactJoint.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/Resource.h"
#include "resources/res_types.h"
#include "vehicles/PartInstance.h"
#include "vehicles/PartType.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/RenderRef.h"
#include "world/types/world_body_of.h"
#include "world/world_settings.h"

namespace {

// The low bits, 0x80, are the 128 that handleEvent routes to loose_check. One timer gives one
// check, and loose_check adds the next timer itself.
constexpr uint32_t kLooseCheckCode = WORLD_ONE_SHOT | 0x80u;
constexpr float kLooseCheckDelay = 10.0f;
// Collision damage per unit of impulse, before the external damage factor.
constexpr float kImpulseDamage = 0.0001f;
// Room of the command word, terminator included.
constexpr int kWordSize = 128;

// The text reads "energy,token,flag" with the token in hex: "0.5,1a,-1" gives energy 0.5, token
// 0x1a and flag -1. Numbers that are absent stay 0, and so does everything when text is null.
void hit(PartType* type, PartInstance* record, const char* text) {
    float energy = 0.0f;
    unsigned token = 0;
    int32_t flag = 0;
    if (text != nullptr) {
        sys_sscanf(text, "%f,%x,%d", &energy, &token, &flag);
    }
    auto* contact =
        static_cast<ContactJoint*>(sys_token_get(static_cast<int32_t>(token), TOKEN_CONTACT));
    // A null contact is allowed: damage still lowers the tear but then stops before the sound and
    // the dent. A flag of 0 or more stops it after the sound, so a text without a flag never
    // dents.
    type->damage(record, contact, energy, flag);
}

// A check that repeats itself while the part lies loose. Once the part is mounted or at home the
// placement test returns without a new timer, which ends the chain.
void loose_check(PartInstance* record, int32_t argument) {
    if (argument != PART_LOOSE_CHECK || record->placement != PART_LOOSE) {
        return;
    }
    if (record->self.getRequestedDetail() < world_settings.objectDetail) {
        world_game.queueDestroy(record->self);
    } else {
        // The timer takes an absolute time: at physics time 42 the next check is due at 52.
        GameRef::addTimer(record->self, phys_world->time + kLooseCheckDelay, kLooseCheckCode,
                          PART_LOOSE_CHECK, nullptr);
    }
}

// Of the five numbers only the second (the new home's id) and the fourth (the target part's id)
// are used; "%*s" skips the command word. Home is set before findMount runs, the same order as in
// createInstance. When no mount is found the part is not placed, but its home has changed all the
// same.
void put_in(PartType* type, PartInstance* record, const char* text) {
    int32_t numbers[5] = {};
    sys_sscanf(text, "%*s %d %d %d %d %d", &numbers[0], &numbers[1], &numbers[2], &numbers[3],
               &numbers[4]);
    record->home.set(static_cast<uint32_t>(numbers[1]));
    ResourceRef target;
    target.set(static_cast<uint32_t>(numbers[3]));
    int32_t targetSlot = 0;
    int32_t own = type->findMount(record, target, &targetSlot);
    if (own != 0) {
        type->placeOnSlot(record, own, target, targetSlot);
    }
}

// The second number names the new home, which must be set before beginRemoval. When a part breaks,
// damage makes the same call with home released instead.
void get_out(PartType* type, PartInstance* record, const char* text) {
    int32_t numbers[2] = {};
    sys_sscanf(text, "%*s %d %d", &numbers[0], &numbers[1]);
    record->home.set(static_cast<uint32_t>(numbers[1]));
    type->beginRemoval(record);
}

void paint(PartType* type, PartInstance* record, const char* text) {
    float u = 0.0f;
    float v = 0.0f;
    int32_t colour = -1;
    int32_t unused = 0;
    float size = 0.02f;
    sys_sscanf(text, "%*s %f %f %d %d %f", &u, &v, &colour, &unused, &size);
    // The record starts out with the type's own texture handle, so it needs a private copy first;
    // painting the shared one would mark other parts of the type too.
    if (record->texture.getResource() == nullptr || type->makeTexturePrivate(record) == 0) {
        return;
    }
    RenderRef::addColorQuad(record->texture, u, v, static_cast<uint32_t>(colour), nullptr, size);
}

// Commas part the numbers inside a group and spaces part the groups. Scanning stops at the first
// mismatch and the rest keep their defaults: "decal -1,57 0,1,2 0,1,5 0.5" gives colour -1 (all
// bits set), texture 57, the two points and size 0.5, with angle 0.
void decal(PartType* type, PartInstance* record, const char* text) {
    int32_t colour = -1;
    int32_t decalId = 0;
    Vector3 point = {};
    Vector3 eye = {};
    float size = 1.0f;
    float angle = 0.0f;
    int32_t oneFrame = 0;
    int32_t flag = 0;
    sys_sscanf(text, "%*s %d,%d %f,%f,%f %f,%f,%f %f %f %d %d", &colour, &decalId, &point.x,
               &point.y, &point.z, &eye.x, &eye.y, &eye.z, &size, &angle, &oneFrame, &flag);
    ResourceRef decalTexture;
    decalTexture.set(static_cast<uint32_t>(decalId));
    type->placeDecal(record, static_cast<uint32_t>(colour), decalTexture, point, eye, size, angle,
                     oneFrame, flag);
}

// The garage filter: hidden parts are not drawn and not hit by mouse rays.
void show(PartInstance* record, bool visible, int32_t bits) {
    // Both state bits are replaced together by bits, while the other car flags are kept.
    record->carFlags = (record->carFlags & ~(CAR_PART_HIDDEN | CAR_PART_HIGHLIGHTED)) | bits;
    RigidBody* click = world_body_of(record->clickPhysics);
    if (visible) {
        record->renders[0].clearFlags(RIF_INVISIBLE);
        if (click != nullptr) {
            click->flags &= ~RB_NORAYCAST;
        }
    } else {
        record->renders[0].setFlags(RIF_INVISIBLE);
        if (click != nullptr) {
            click->flags |= RB_NORAYCAST;
        }
    }
}

// Category 0 addresses parts of every category. Mode 0 shows the part plain, 1 highlights it and 2
// hides it; other modes change nothing.
void filter(PartType* type, PartInstance* record, const char* text) {
    int32_t category = 0;
    int32_t mode = 0;
    sys_sscanf(text, "%*s %d %d", &category, &mode);
    if (category != 0 && category != type->category) {
        return;
    }
    int32_t bits = record->carFlags & (CAR_PART_HIDDEN | CAR_PART_HIGHLIGHTED);
    if (mode == 0 && bits != 0) {
        show(record, true, 0);
    } else if (mode == 1 && bits != CAR_PART_HIGHLIGHTED) {
        show(record, true, CAR_PART_HIGHLIGHTED);
    } else if (mode == 2 && bits != CAR_PART_HIDDEN) {
        // The highlight bit survives hiding, so a hidden part can carry both bits; mode 0 later
        // clears both, and mode 1 leaves the highlight alone.
        show(record, false, (bits & CAR_PART_HIGHLIGHTED) | CAR_PART_HIDDEN);
    }
}

// The length of text's first word.
int first_word_length(const char* text) {
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    int length = 0;
    while (text[length] != '\0' && text[length] != ' ' && text[length] != '\t' &&
           text[length] != '\n' && text[length] != '\r') {
        ++length;
    }
    return length;
}

// Dispatches on the first word and hands the whole text on, so each handler skips that word again
// with "%*s".
void command(PartType* type, PartInstance* record, const char* text) {
    char word[kWordSize] = {};
    // A first word longer than the room is no command.
    if (text == nullptr || first_word_length(text) >= kWordSize ||
        sys_sscanf(text, "%s", word) != 1) {
        return;
    }
    int32_t number = 0;
    if (sys_strcmp_case(word, "put_in", true) == 0) {
        put_in(type, record, text);
    } else if (sys_strcmp_case(word, "get_out", true) == 0) {
        get_out(type, record, text);
    } else if (sys_strcmp_case(word, "texture", true) == 0) {
        sys_sscanf(text, "%*s %d", &number);
        if (record->texture.getResource() != nullptr) {
            type->setTexture(record, static_cast<uint32_t>(number));
        }
    } else if (sys_strcmp_case(word, "mesh", true) == 0) {
        sys_sscanf(text, "%*s %d", &number);
        if (record->mesh.getResource() != nullptr) {
            type->setMesh(record, static_cast<uint32_t>(number));
        }
    } else if (sys_strcmp_case(word, "bigdecal", true) == 0) {
        if (record->car.getResource() != nullptr) {
            // The text goes on unchanged as the same event code 16, now to the car. A part without
            // a car drops the command.
            world_game.sendTextEvent(record->car, nullptr, 16, text, nullptr);
        }
    } else if (sys_strcmp_case(word, "decal", true) == 0) {
        decal(type, record, text);
    } else if (sys_strcmp_case(word, "paint", true) == 0) {
        paint(type, record, text);
    } else if (sys_strcmp_case(word, "filter", true) == 0) {
        filter(type, record, text);
    }
    // "cancel", "repair" and every other word: nothing.
}

} // namespace

// A part without a body ignores every event. The meaning of argument depends on the code: a text
// token for 4 and 16, a contact token for 1, and a plain number for 128.
void PartType::handleEvent(NativeInstance* instance, ResourceRef* sender, uint32_t code,
                           int32_t argument) {
    (void)sender;
    auto* record = static_cast<PartInstance*>(instance);
    if (world_body_of(record->physics) == nullptr) {
        return;
    }
    const char* text = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT));
    switch (code) {
    case 4:
        hit(this, record, text);
        break;
    case 1:
        if (auto* contact = static_cast<ContactJoint*>(sys_token_get(argument, TOKEN_CONTACT))) {
            // With externalDamage 1 and an impulse of 5000 the energy is 0.5, which damage then
            // divides by the type's damage factor. The flag -1 lets a collision go on to dents and
            // decals.
            damage(record, contact, externalDamage * contact->impulse * kImpulseDamage, -1);
        }
        break;
    case 128:
        loose_check(record, argument);
        break;
    case 16:
        command(this, record, text);
        break;
    default:
        break;
    }
}
