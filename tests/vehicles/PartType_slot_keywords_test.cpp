/*
 * Checks how slot declarations build up a part type's slot list and what the lines after a slot
 * add to it. Bolts, attach and compatible entries, damage modes, slot types and flaps go to the
 * slot declared last, so the order of lines in the text matters. Lines from the part table run
 * through fromText or sys_cfg_parse_line, while "slottype" and "flap" are passed straight to their
 * handlers by call. Those two respect the loaded flag as well, so tests that want them to act
 * clear it first.
 */
#include "vehicles/part_keywords.h"

#include "platform/sys_cfg.h"
#include "tests/vehicles/PartTypeTest.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

using SlotKeywords = PartTypeTest;

// Runs one line through a handler as the parser hands it over.
void call(CfgHandler handler, PartType* type, const std::string& line) {
    // At most 298 characters are copied into 300 zeroed bytes, so even a full-length line is
    // followed by two zeros.
    char buffer[300] = {};
    line.copy(buffer, sizeof(buffer) - 2);
    // The first blank becomes a zero: "slottype 3" turns into the string "slottype" with "3" right
    // behind its terminator, where the handler finds its arguments.
    char* blank = std::strchr(buffer, ' ');
    if (blank != nullptr) {
        *blank = 0;
    }
    handler(buffer, type);
}

// Returns null when the list has no entry at that index, so callers must check before reading from
// it.
const SlotPartEntry* entry_at(const T_List& list, int index) {
    T_ListNode* node = list.first();
    for (int i = 0; i < index && node != nullptr; ++i) {
        node = node->next();
    }
    return static_cast<const SlotPartEntry*>(node);
}

TEST_F(SlotKeywords, SlotsKeepTheirDeclarationOrderWithWhatHangsOnEach) {
    // The seventh number of a slot line is its id and the word after it the name. "slotdmgmode 4"
    // comes before the second slot is declared and so belongs to the first.
    PartType* type = fromText("slot 1 2 3 0 0 0 7 first\n"
                              "bolt 0.5 0 0 0 0 0 0\n"
                              "bolt 0 0.5 0 0 0 0 31\n"
                              "attach 20 1 up\n"
                              "attach 0x10005 4 dep\n"
                              "compatible 21 3 side\n"
                              "slotdmgmode 4\n"
                              "slot 0 0 0 1.5707964 0 0 0 a_name_of_thirty_two_characters_\n"
                              "slotdmgmode\n");
    ASSERT_EQ(type->slotCount, 2);
    PartSlot* first = slot_at(type, 0);
    PartSlot* second = slot_at(type, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->id, 7);
    EXPECT_STREQ(first->name, "first");
    EXPECT_EQ(first->position.z, 3.0f); // no reference body: nothing moves
    EXPECT_EQ(first->damageMode, 4);
    EXPECT_EQ(first->slotType, 0);
    EXPECT_EQ(first->flap, nullptr);

    // The last number of a bolt line picks its render. A 0 falls back to the type's default bolt,
    // while 31 is resolved through the package.
    ASSERT_EQ(first->boltCount, 2);
    auto* plain = static_cast<PartBolt*>(first->bolts.first());
    auto* own = static_cast<PartBolt*>(plain->next());
    EXPECT_EQ(plain->position.x, 0.5f);
    EXPECT_EQ(plain->render.id(), type->defaultBolt.id());
    EXPECT_NE(plain->render.id(), 0u);
    EXPECT_EQ(own->render.id(), packageId(31));

    // The upper half of 0x10005 is 1 and selects a dependency, whereas a plain 20 refers to the
    // package itself. The entry is kept even though its type resolves to 0.
    const SlotPartEntry* up = entry_at(first->attach, 0);
    const SlotPartEntry* dependency = entry_at(first->attach, 1);
    const SlotPartEntry* side = entry_at(first->compatible, 0);
    ASSERT_NE(dependency, nullptr);
    EXPECT_EQ(up->partType, static_cast<int32_t>(packageId(20)));
    EXPECT_EQ(up->slotId, 1);
    EXPECT_STREQ(up->name, "up");
    EXPECT_EQ(dependency->partType, 0); // the package has no dependency 1
    EXPECT_EQ(side->partType, static_cast<int32_t>(packageId(21)));
    EXPECT_EQ(side->slotId, 3);

    EXPECT_EQ(second->id, 0);
    // The declared name has 32 characters and 31 are kept, so the trailing underscore is lost.
    EXPECT_STREQ(second->name, "a_name_of_thirty_two_characters");
    // The bare "slotdmgmode" leaves the mode at 1, the value a new slot has.
    EXPECT_EQ(second->damageMode, 1);
    EXPECT_NEAR(second->orientation.m[0][2], 1.0f, 1e-6f); // yawed a quarter turn
    // Zero is an ordinary slot id here and can be looked up.
    EXPECT_EQ(type->findSlot(0), second);
    EXPECT_EQ(type->findSlot(7), first);
    EXPECT_EQ(type->findSlot(5), nullptr);
}

TEST_F(SlotKeywords, KeywordsOfTheLastSlotNeedOne) {
    PartType* type = fromText("bolt 0 0 0 0 0 0 0\nattach 20 1 a\ncompatible 20 1 a\n"
                              "slotdmgmode 3\n");
    EXPECT_EQ(type->slotCount, 0);
    // Cleared so that the missing slot, not the loaded guard, is what the two handlers meet.
    type->loaded = 0;
    call(car_part_keyword_slottype, type, "slottype 3");
    call(car_part_keyword_flap, type, "flap 0 0 0 1 0 0 0 1 0 -1 1");
    EXPECT_EQ(type->slots.first(), nullptr);
}

// "slottype" and "flap" belong to the car table; the handlers act on the
// last slot of whatever type calls them.
TEST_F(SlotKeywords, AFlapHasUnitAxesAndStartsAtItsFirstLimit) {
    PartType* type = fromText("slot 0 0 0 0 0 0 3 door\n");
    type->loaded = 0;
    call(car_part_keyword_slottype, type, "slottype 102");
    // The numbers are the pivot, two axes and two limits. Axis A (0, 3, 4) has length 5 and
    // becomes (0, 0.6, 0.8). Axis B has length 0 and must stay zero, since dividing by its length
    // would give NaN.
    call(car_part_keyword_flap, type, "flap 1 2 3 0 3 4 0 0 0 -0.5 1.25");
    PartSlot* door = type->findSlot(3);
    EXPECT_EQ(door->slotType, 102);
    SlotFlap* flap = door->flap;
    ASSERT_NE(flap, nullptr);
    EXPECT_EQ(flap->pivot.z, 3.0f);
    EXPECT_NEAR(flap->axisA.y, 0.6f, 1e-6f);
    EXPECT_NEAR(flap->axisA.z, 0.8f, 1e-6f);
    EXPECT_EQ(flap->axisB.x, 0.0f);
    EXPECT_EQ(flap->axisB.y, 0.0f);
    EXPECT_EQ(flap->axisB.z, 0.0f);
    EXPECT_FALSE(std::isnan(flap->axisB.x));
    EXPECT_EQ(flap->limitA, -0.5f);
    EXPECT_EQ(flap->limitB, 1.25f);
    EXPECT_EQ(flap->current, -0.5f);
    EXPECT_EQ(flap->state, 0);
    // A second flap line on the same slot takes effect, with its missing limits read as 0. The
    // result is read through door->flap again, so it holds whether the object is reused or
    // replaced.
    call(car_part_keyword_flap, type, "flap 0 0 0 1 0 0");
    EXPECT_EQ(door->flap->axisA.x, 1.0f);
    EXPECT_EQ(door->flap->limitB, 0.0f);
}

TEST_F(SlotKeywords, GuardedSlotKeywordsDoNothingWhileTheTypeIsLoaded) {
    PartType* type = fromText("slot 0 0 0 0 0 0 3 door\n");
    ASSERT_EQ(type->loaded, 1);
    for (const char* line : {"slot 0 0 0 0 0 0 4 x", "bolt 0 0 0 0 0 0 0", "attach 20 1 a",
                             "compatible 20 1 a", "slotdmgmode 5"}) {
        sys_cfg_parse_line(line, car_part_keywords, type);
    }
    // Called with loaded still 1, unlike in the tests above, so the slot must keep type 0 and no
    // flap.
    call(car_part_keyword_slottype, type, "slottype 2");
    call(car_part_keyword_flap, type, "flap 0 0 0 1 0 0 0 1 0 -1 1");
    PartSlot* door = type->findSlot(3);
    EXPECT_EQ(type->slotCount, 1);
    EXPECT_EQ(door->boltCount, 0);
    EXPECT_EQ(door->attach.first(), nullptr);
    EXPECT_EQ(door->compatible.first(), nullptr);
    EXPECT_EQ(door->damageMode, 1);
    EXPECT_EQ(door->slotType, 0);
    EXPECT_EQ(door->flap, nullptr);
}

} // namespace
