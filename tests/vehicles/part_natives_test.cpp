#include "vehicles/part_natives.h"

#include "script/runtime/JavaMachine.h"
#include "script/runtime/Signature.h"
#include "tests/vehicles/PartTypeTest.h"

#include <string>
#include <vector>

namespace {

using PartNatives = PartTypeTest;

// The registrations of a machine as "class method descriptor" lines.
std::vector<std::string> registrations(JavaMachine* machine) {
    std::vector<std::string> lines;
    for (T_ListNode* node = machine->nativeList()->first(); node != nullptr; node = node->next()) {
        auto* entry = static_cast<NativeEntry*>(node);
        lines.push_back(std::string(entry->className) + " " + entry->methodName + " " +
                        entry->signature->getText());
    }
    return lines;
}

// The first part type a machine sees registers the part natives, in order;
// later ones register nothing; another machine gets them again.
TEST_F(PartNatives, TheFirstPartTypeOfAMachineRegistersTheNativesInOrder) {
    static const char* const expected[] = {
        "LPart; getSlots ()I",
        "LPart; getSlotID (I)I",
        "LPart; getSlotIndex (I)I",
        "LPart; partOnSlot (I)LPart;",
        "LPart; slotIDOnSlot (I)I",
        "LPart; getSlotDamage (I)LString;",
        "LPart; setSlotDamage (ILString;)V",
        "LPart; getCar ()LPart;",
        "LPart; getWear ()F",
        "LPart; setWear (F)F",
        "LPart; getTear ()F",
        "LPart; setTear (F)F",
        "LPart; disableSlot (II)V",
        "LPart; getTexture ()I",
        "LPart; setTexture (I)I",
        "LPart; getMesh ()I",
        "LPart; setMesh (I)I",
        "LPart; getLogo ()I",
        "LPart; getCar ()I",
        "LDynoData; calcDyno (F)F",
    };
    created("a.cfg"); // no machine yet: nothing to register with
    auto* first = new JavaMachine;
    world_game.machine = first;
    created("a.cfg");
    created("b.cfg");
    std::vector<std::string> lines = registrations(first);
    ASSERT_EQ(lines.size(), static_cast<size_t>(CAR_PART_NATIVE_COUNT));
    for (int i = 0; i < CAR_PART_NATIVE_COUNT; ++i) {
        EXPECT_EQ(lines[i], expected[i]) << i;
    }
    auto* second = new JavaMachine;
    world_game.machine = second;
    created("c.cfg");
    EXPECT_EQ(registrations(second).size(), static_cast<size_t>(CAR_PART_NATIVE_COUNT));
    world_game.machine = nullptr;
    delete second;
    delete first;
}

} // namespace
