// A part's events: hits and their damage, the loose check and the garage
// commands.
#include "physics/BodyDefinition.h"
#include "physics/ContactJoint.h"
#include "resources/RenderInstanceData.h"
#include "tests/vehicles/PartInstanceTest.h"
#include "world/RenderRef.h"

#include <cstdio>
#include <string>

namespace {

class PartEvents : public PartInstanceTest {
public:
    // Sends a text event with no sender. The tests use code 4 for a hit ("energy,contact,..." as
    // text) and code 16 for a garage command.
    static void send(Resource* object, uint32_t code, const std::string& text) {
        ResourceRef target;
        target.bind(object);
        world_game.sendTextEvent(target, nullptr, code, text.c_str(), nullptr);
    }
    // A part type from a descriptor text, as a run-time game type whose ids
    // translate into "vehicles.rpk".
    Resource* textType(const std::string& text) {
        // Unlike fromText, this does not enter the type in the fixture's list, and it loads the
        // type before wrapping it in a resource that spawn can use.
        GameType* made = car_make_part_type(textArguments(text).c_str(), record(packageId(1)));
        made->load();
        return typeWith(made);
    }
    // An empty handle reads as no flags, so a missing render instance looks the same as a visible
    // one.
    static uint32_t flagsOf(ResourceRef& handle) {
        Resource* target = handle.getResource();
        return target != nullptr ? target->flags : 0;
    }
};

// A hit takes its energy over the damage factor from the tear, which starts at 1: 1 - 5/10 = 0.5,
// reported by info code 15 as 50 percent. The second hit brings it to 0, which lets the part go.
TEST_F(PartEvents, TwoHitsOfFiveAtDamageTenBreakThePartOff) {
    Resource* bracket = spawn(partType(21), "0,0,0,0,0,0");
    Resource* wing = spawn(partType(25), "", bracket);
    PartInstance* part = partOf(wing);
    send(wing, 4, "5,0,0");
    EXPECT_FLOAT_EQ(part->tear, 0.5f);
    EXPECT_EQ(world_game.getInfo(part->self, 15, 0), 50);
    EXPECT_EQ(part->placement, PART_ON_SLOT);
    send(wing, 4, "5,0,0");
    EXPECT_EQ(part->tear, 0.0f);
    EXPECT_EQ(part->placement, PART_LOOSE);
    // Breaking off must also free the parent's slot, or nothing else could be mounted there.
    EXPECT_EQ(partOf(bracket)->slotAt(0)->flags, 0);
    // Broken: further hits change nothing.
    send(wing, 4, "5,0,0");
    EXPECT_EQ(part->tear, 0.0f);
}

// Collisions weigh the impulse by the external damage factor; a hit names
// its contact by token.
TEST_F(PartEvents, CollisionsAndHitsWithContactsTearThePart) {
    world_settings.externalDamage = 2.0f;
    Resource* type = textType("body 0 0 0 0 0 0 1 box 0.5 0.5 0.5\ndamage 10\n");
    PartInstance* part = partOf(spawn(type, "0,0,0,0,0,0"));
    Resource* other = spawn(partType(21), "3,0,0,0,0,0");
    // The test owns this contact and deletes it at the end; it has to stay alive while events name
    // it by token.
    auto* contact = new ContactJoint;
    Vector3 point = {0.5f, 0.0f, 0.0f};
    Vector3 normal = {-1.0f, 0.0f, 0.0f};
    Vector3 none = {};
    RigidBody* own = bodyOf(part->mainPhysics);
    contact->setup(own, bodyOf(partOf(other)->physics), nullptr, nullptr, nullptr, point, none,
                   normal, 0.0f);
    contact->impulse = 5000.0f;
    // 2 x 5000 x 0.0001 = 1, over the damage factor of 10.
    world_game.sendEvent(part->self, nullptr, 1, sys_token_of(contact, TOKEN_CONTACT), nullptr);
    EXPECT_FLOAT_EQ(part->tear, 0.9f);
    char text[64];
    // A text hit carries its energy directly and is not weighed by the external damage factor of
    // 2: 2/10 = 0.2 takes the tear from 0.9 to 0.7. The token is written in hexadecimal.
    std::snprintf(text, sizeof(text), "2.00,0x%x,0",
                  static_cast<unsigned>(sys_token_of(contact, TOKEN_CONTACT)));
    send(part->self.getResource(), 4, text);
    EXPECT_FLOAT_EQ(part->tear, 0.7f);
    // A stale or forged contact still tears; it only names no point.
    send(part->self.getResource(), 4, "1,7fffffff,-1");
    EXPECT_FLOAT_EQ(part->tear, 0.6f);
    delete contact;
}

// This part is just a click area without mass, so there is nothing to fall. The hit still uses up
// the tear, but no loose check is armed.
TEST_F(PartEvents, ABrokenMasslessPartStaysWhereItIs) {
    Resource* clicker = spawn(partType(22), "0,0,0,0,0,0");
    PartInstance* part = partOf(clicker);
    send(clicker, 4, "100,0,0");
    EXPECT_EQ(part->tear, 0.0f);
    EXPECT_EQ(world_game.timerCount, 0);
}

// A bare "damage" gives a factor of 0: a hit without energy does nothing
// (no tear that is not a number), a positive one breaks the part.
TEST_F(PartEvents, AZeroDamageFactorBreaksOnAnyPositiveEnergyOnly) {
    Resource* type = textType("body 0 0 0 0 0 0 1 box 0.5 0.5 0.5\ndamage\n");
    ASSERT_EQ(typeOf(type)->damageFactor, 0.0f);
    PartInstance* part = partOf(spawn(type, ""));
    // Empty text reads as energy 0, and 0/0 would make the tear not a number; the tear must stay
    // at exactly 1.
    send(part->self.getResource(), 4, "");
    EXPECT_EQ(part->tear, 1.0f);
    send(part->self.getResource(), 4, "-1,0,0");
    EXPECT_EQ(part->tear, 1.0f);
    // However small, a positive energy over a factor of 0 exceeds any tear left, and the result
    // stops at 0 instead of going below it.
    send(part->self.getResource(), 4, "0.001,0,0");
    EXPECT_EQ(part->tear, 0.0f);
    EXPECT_EQ(world_game.getInfo(part->self, 15, 0), 0);
}

TEST_F(PartEvents, TheLooseCheckDestroysAnUnseenPartElseArmsAgain) {
    Resource* bracket = spawn(partType(21), "0,0,0,0,0,0");
    Resource* wing = spawn(partType(25), "", bracket);
    PartInstance* part = partOf(wing);
    send(wing, 16, "get_out 0 0");
    ASSERT_EQ(part->placement, PART_LOOSE);
    // Letting the part go arms the first loose check. The events below are sent by hand, so this
    // timer stays in the count when another is added.
    ASSERT_EQ(world_game.timerCount, 1);
    world_settings.objectDetail = 0.5f;
    // A requested detail of 1.0 is above the object detail of 0.5, so the part counts as seen and
    // the check arms a second timer. At 0.25, further down, it falls below and the part is queued
    // for deletion.
    wing->requestedDetail = 1.0f;
    world_game.sendEvent(part->self, nullptr, 128, 3, nullptr);
    EXPECT_EQ(world_game.timerCount, 2);
    EXPECT_EQ(world_game.deleteCount, 0);
    world_game.sendEvent(part->self, nullptr, 128, 2, nullptr); // another timer
    EXPECT_EQ(world_game.timerCount, 2);
    wing->requestedDetail = 0.25f;
    world_game.sendEvent(part->self, nullptr, 128, 3, nullptr);
    EXPECT_EQ(world_game.deleteCount, 1);
}

// The command is "filter category mode": mode 0 shows plainly, 1 highlights and 2 hides. The rows
// run on one part and build on each other: hiding keeps an earlier highlight, while mode 0 clears
// both bits.
TEST_F(PartEvents, TheFilterHidesAndShowsByCategory) {
    Resource* wing = spawn(partType(25), "");
    PartInstance* part = partOf(wing);
    RigidBody* click = bodyOf(part->clickPhysics);
    struct Row {
        const char* command;
        bool hidden;
        int32_t bits;
    } rows[] = {
        {"filter 5 2", false, 0}, // another category: left alone
        {"filter 0 2", true, CAR_PART_HIDDEN},
        {"filter 0 2", true, CAR_PART_HIDDEN},
        {"filter 0 0", false, 0},
        {"FILTER 0 1", false, CAR_PART_HIGHLIGHTED},
        {"filter 0 2", true, CAR_PART_HIGHLIGHTED | CAR_PART_HIDDEN},
        {"filter", false, 0}, // category 0, mode 0
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        send(wing, 16, row.command);
        EXPECT_EQ((flagsOf(part->renders[0]) & RIF_INVISIBLE) != 0, row.hidden);
        // A hidden part must also stop catching rays, or the mouse could still pick something that
        // is not drawn.
        EXPECT_EQ((click->flags & RB_NORAYCAST) != 0, row.hidden);
        EXPECT_EQ(part->carFlags, row.bits);
    }
}

// Words that are not commands, and a body-less part, change nothing.
TEST_F(PartEvents, UnknownWordsLongWordsAndBodilessPartsAreIgnored) {
    Resource* wing = spawn(partType(25), "");
    PartInstance* part = partOf(wing);
    // A word of 128 characters and one of 127 lie on both sides of a likely buffer size; neither
    // may be taken for a command, even with valid filter arguments behind it.
    const std::string longWord = std::string(128, 'f') + " 0 2";
    for (const std::string& text :
         {std::string("cancel"), std::string("repair 1 2"), std::string("unknown 0 2"), longWord,
          std::string(127, 'x'), std::string("")}) {
        send(wing, 16, text);
    }
    EXPECT_EQ(part->carFlags, 0);
    EXPECT_EQ(part->tear, 1.0f);
    // A type with a look but no body gives a part without physics, on which neither the filter nor
    // a hit may act.
    Resource* looks = textType("render 40 0 0 0 0 0 0\n");
    PartInstance* bodiless = partOf(spawn(looks, ""));
    send(bodiless->self.getResource(), 16, "filter 0 2");
    send(bodiless->self.getResource(), 4, "5,0,0");
    EXPECT_EQ(bodiless->carFlags, 0);
    EXPECT_EQ(bodiless->tear, 1.0f);
}

TEST_F(PartEvents, BigdecalGoesToTheCarUnchanged) {
    auto* car = new StandInCar;
    Resource* carRecord = carObject(car);
    Resource* wing = spawn(partType(25), "", carRecord);
    // Clears whatever mounting the wing may have sent to the car, so the count below covers this
    // command alone.
    car->commands.clear();
    send(wing, 16, "bigdecal 0.5 0.5 7 1.0");
    ASSERT_EQ(car->commands.size(), 1u);
    EXPECT_EQ(car->commands[0], "bigdecal 0.5 0.5 7 1.0");
}

// A texture or mesh id of another resource type is refused; the same id
// changes nothing.
TEST_F(PartEvents, TextureAndMeshTakeOnlyTheirOwnResourceType) {
    Resource* wing = spawn(partType(25), "");
    PartInstance* part = partOf(wing);
    uint32_t texture = part->texture.id();
    uint32_t mesh = part->mesh.id();
    // The two ids are swapped, so each command names a resource that exists but has the wrong
    // type. They are printed as signed numbers, the form the other tests use for ids in text.
    send(wing, 16, "texture " + std::to_string(static_cast<int32_t>(mesh)));
    send(wing, 16, "mesh " + std::to_string(static_cast<int32_t>(texture)));
    send(wing, 16, "texture " + std::to_string(static_cast<int32_t>(texture)));
    EXPECT_EQ(part->texture.id(), texture);
    EXPECT_EQ(part->mesh.id(), mesh);
    // A refused mesh must not disturb the render object either, which is still the one the part
    // type names.
    EXPECT_EQ(part->renderObject.id(), typeOf(partType(25))->renderObject.id());
}

} // namespace
