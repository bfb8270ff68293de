/*
 * Checks the script natives of vehicle parts: how they are registered on a machine, and what they
 * read and change when called. The call tests wrap a world object in a script Part object that
 * holds a token of a ResourceRef, look the native up in the machine's list and run it on a
 * CallInfo built by hand. Answers are compared with the PartInstance behind the handle or followed
 * back to a resource id. The machine has to be set in world_game before part types are made on it,
 * and the pointer is cleared once the machine is deleted.
 */
#include "vehicles/part_natives.h"

#include "script/runtime/CallInfo.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/Signature.h"
#include "script/runtime/Value.h"
#include "script/runtime/vm_fields.h"
#include "tests/vehicles/PartInstanceTest.h"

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
    // getCar stands here twice, once returning a Part object and once an int, so a name alone does
    // not pick out an entry.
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
    // An ASSERT, since the loop below indexes lines up to the count and would read past the end of
    // a shorter list. The exact size also shows that b.cfg added nothing to what a.cfg registered.
    ASSERT_EQ(lines.size(), static_cast<size_t>(CAR_PART_NATIVE_COUNT));
    for (int i = 0; i < CAR_PART_NATIVE_COUNT; ++i) {
        EXPECT_EQ(lines[i], expected[i]) << i;
    }
    auto* second = new JavaMachine;
    world_game.machine = second;
    created("c.cfg");
    EXPECT_EQ(registrations(second).size(), static_cast<size_t>(CAR_PART_NATIVE_COUNT));
    // Each goes through the world, as the game lets its machine go.
    delete second;
    world_game.machine = first;
    delete first;
    world_game.machine = nullptr;
}

// Part objects of a script machine on the world tests' package, and calls
// of the part natives as the bridge makes them.
class PartNativeCalls : public PartInstanceTest {
public:
    void SetUp() override {
        PartInstanceTest::SetUp();
        machine = world_start_script_machine();
        world_game.machine = machine;
        // Registered directly, so that the natives are there whatever part types a test makes, and
        // whenever it makes them.
        car_register_part_natives(machine);
    }
    // The order matters: the tokens are dropped while the ResourceRefs they name still exist, then
    // the refs go, then the machine is deleted while it is the world's current one. The base
    // fixture is torn down last, as it was set up first.
    void TearDown() override {
        for (auto& handle : handles) {
            sys_token_drop(handle.get());
        }
        handles.clear();
        world_game.machine = machine;
        delete machine;
        world_game.machine = nullptr;
        PartInstanceTest::TearDown();
    }

    // A Part object naming object (none for null).
    Instance* partObject(Resource* object) {
        Instance* made = world_new_script_object(machine, "Part");
        // The token names the address of the ResourceRef, so each ref is allocated on its own:
        // refs stored by value would move when the vector grows.
        handles.push_back(std::make_unique<ResourceRef>());
        handles.back()->bind(object);
        // The object's int field at index 0 carries the token, and idOf reads it back from there.
        // A 0 stands for no object, and no token is made for it.
        vm_set_int_field_at(
            made, 0, object != nullptr ? sys_token_of(handles.back().get(), TOKEN_RESOURCE) : 0);
        return made;
    }

    // A call sets just one of the two, depending on whether the entry has a floatFunction; the
    // other stays zero. A test must read number for natives whose descriptor ends in F, and value
    // for the others.
    struct Result {
        std::intptr_t value = 0;
        float number = 0.0f;
    };
    // Calls the registration of method with descriptor on self with the
    // arguments (first to last).
    Result call(const char* method, const char* descriptor, Instance* self,
                const std::vector<Value>& arguments = {}) {
        NativeEntry* entry = nullptr;
        for (T_ListNode* node = machine->nativeList()->first(); node != nullptr;
             node = node->next()) {
            auto* candidate = static_cast<NativeEntry*>(node);
            if (std::strcmp(candidate->methodName, method) == 0 &&
                std::strcmp(candidate->signature->getDescriptor(), descriptor) == 0) {
                // The search goes on after a match, so if two entries share name and descriptor
                // the later one in the list is called.
                entry = candidate;
            }
        }
        // EXPECT records the failure but does not leave the function, so a missing native is
        // caught again below and gives a zero Result instead of a call through null.
        EXPECT_NE(entry, nullptr) << method;
        Result result;
        if (entry == nullptr) {
            return result;
        }
        CallInfo info(machine, nullptr, entry);
        // The arguments are added last to first, and the receiver after them. For setSlotDamage
        // with 0 and a text the order is text, 0, self.
        for (auto at = arguments.rbegin(); at != arguments.rend(); ++at) {
            info.addArgument(new Value(*at));
        }
        auto* receiver = new Value(machine, "LPart;");
        receiver->setInstance(self);
        info.addArgument(receiver);
        if (entry->floatFunction != nullptr) {
            result.number = entry->floatFunction(&info);
        } else {
            result.value = entry->function(&info);
        }
        return result;
    }
    Value integer(int32_t value) {
        Value made(machine, "I");
        made.setInt(value);
        return made;
    }
    Value real(float value) {
        Value made(machine, "F");
        made.setFloat(value);
        return made;
    }
    // A String argument arrives as its native pointer: the text's token.
    Value text(const char* value) {
        Value made(machine, "I");
        made.setInt(sys_token_of(value, TOKEN_TEXT));
        return made;
    }
    // The object a native answered, as the id its handle names (0 for none).
    static uint32_t idOf(std::intptr_t answer) {
        auto* object = reinterpret_cast<Instance*>(answer);
        if (object == nullptr) {
            return 0;
        }
        // This undoes partObject: field, token, ResourceRef, id. A token that no longer resolves
        // gives 0 as well, the same as a null answer.
        auto* handle = static_cast<ResourceRef*>(
            sys_token_get(vm_get_int_field_at(object, 0), TOKEN_RESOURCE));
        return handle != nullptr ? handle->id() : 0;
    }
    const char* stringOf(std::intptr_t answer) {
        return machine->stringText(reinterpret_cast<Instance*>(answer));
    }

    JavaMachine* machine = nullptr;

private:
    // Script objects hold only the tokens, so the refs are owned here and live until TearDown.
    std::vector<std::unique_ptr<ResourceRef>> handles;
};

TEST_F(PartNativeCalls, SlotsAndTheirLinks) {
    Resource* bracket = spawn(partType(21), "0,0,0,0,0,0");
    Resource* wing = spawn(partType(25), "", bracket);
    Instance* self = partObject(wing);
    EXPECT_EQ(call("getSlots", "()I", self).value, 2);
    // getSlotID goes from index to id and getSlotIndex from id to index. The wing's slots have the
    // ids 1 and 2 at the indices 0 and 1, so index 2 is past the end and gives 0.
    EXPECT_EQ(call("getSlotID", "(I)I", self, {integer(1)}).value, 2);
    EXPECT_EQ(call("getSlotID", "(I)I", self, {integer(2)}).value, 0);
    EXPECT_EQ(call("getSlotIndex", "(I)I", self, {integer(2)}).value, 1);
    EXPECT_EQ(call("getSlotIndex", "(I)I", self, {integer(1)}).value, 0);
    // An id the part does not have answers 0, which is also the index of slot 1.
    EXPECT_EQ(call("getSlotIndex", "(I)I", self, {integer(9)}).value, 0);
    // The argument is a slot id, and -1 asks for the part itself. The wing's slot 1 leads to the
    // bracket and its slot 2 is empty. Seen from the bracket, slot 2 leads back to the wing, which
    // is why slotIDOnSlot on the wing's slot 1 gives 2, the id at the far end.
    EXPECT_EQ(idOf(call("partOnSlot", "(I)LPart;", self, {integer(-1)}).value), wing->id);
    EXPECT_EQ(idOf(call("partOnSlot", "(I)LPart;", self, {integer(1)}).value), bracket->id);
    EXPECT_EQ(call("partOnSlot", "(I)LPart;", self, {integer(2)}).value, 0);
    EXPECT_EQ(idOf(call("partOnSlot", "(I)LPart;", partObject(bracket), {integer(2)}).value),
              wing->id);
    EXPECT_EQ(call("slotIDOnSlot", "(I)I", self, {integer(1)}).value, 2);
    // On no car: both forms of getCar.
    EXPECT_EQ(call("getCar", "()I", self).value, 0);
    EXPECT_EQ(call("getCar", "()LPart;", self).value, 0);
}

TEST_F(PartNativeCalls, SlotDamageWearTearAndLooks) {
    Resource* wing = spawn(partType(25), "");
    PartInstance* part = partOf(wing);
    Instance* self = partObject(wing);
    // The damage natives take a slot's index, not the id that partOnSlot takes: 0 is the wing's
    // slot with id 1. A slot without damage gives an empty text, not null.
    EXPECT_STREQ(stringOf(call("getSlotDamage", "(I)LString;", self, {integer(0)}).value), "");
    call("setSlotDamage", "(ILString;)V", self, {integer(0), text("0,0.1,0,0,0,0")});
    EXPECT_NE(part->slotAt(0)->flags & SLOT_DAMAGED, 0);
    // The text does not come back as it was sent: each of the six numbers is written with three
    // decimals, so 0.1 returns as 0.100.
    EXPECT_STREQ(stringOf(call("getSlotDamage", "(I)LString;", self, {integer(0)}).value),
                 "0.000,0.100,0.000,0.000,0.000,0.000");
    // An empty text takes the damage away, flag included.
    call("setSlotDamage", "(ILString;)V", self, {integer(0), text("")});
    EXPECT_EQ(part->slotAt(0)->flags & SLOT_DAMAGED, 0);
    call("setSlotDamage", "(ILString;)V", self, {integer(5), text("1,1,1,0,0,0")}); // no slot

    // The script's wear runs opposite to the field: 0.75 is stored as 1 - 0.75 = 0.25 and turned
    // back when read. The setter answers the script's value, not the stored one.
    EXPECT_EQ(call("setWear", "(F)F", self, {real(0.75f)}).number, 0.75f);
    EXPECT_FLOAT_EQ(part->wear, 0.25f);
    EXPECT_FLOAT_EQ(call("getWear", "()F", self).number, 0.75f);
    EXPECT_EQ(call("setTear", "(F)F", self, {real(0.5f)}).number, 0.5f);
    EXPECT_EQ(call("getTear", "()F", self).number, 0.5f);
    EXPECT_EQ(static_cast<uint32_t>(call("getTexture", "()I", self).value), packageId(41));
    EXPECT_EQ(static_cast<uint32_t>(call("getMesh", "()I", self).value), packageId(42));
    EXPECT_EQ(call("getLogo", "()I", self).value, 0);
    // A mesh id is no texture.
    EXPECT_EQ(
        call("setTexture", "(I)I", self, {integer(static_cast<int32_t>(packageId(42)))}).value, 1);
    // The refusal shows only in the part: the call answered 1, yet the earlier texture is still
    // there.
    EXPECT_EQ(part->texture.id(), packageId(41));
}

// Each native gives its default when this names no part.
TEST_F(PartNativeCalls, WithoutAPartEachGivesItsDefault) {
    // There are two ways to name no part: a token of 0, and a valid handle to an object whose type
    // is something else.
    Resource* item = spawn(typeWith(new StandInItem), "");
    for (Instance* self : {partObject(nullptr), partObject(item)}) {
        EXPECT_EQ(call("getSlots", "()I", self).value, 0);
        EXPECT_EQ(call("getSlotID", "(I)I", self, {integer(0)}).value, 0);
        EXPECT_EQ(call("partOnSlot", "(I)LPart;", self, {integer(-1)}).value, 0);
        EXPECT_STREQ(stringOf(call("getSlotDamage", "(I)LString;", self, {integer(0)}).value), "");
        EXPECT_EQ(call("getWear", "()F", self).number, 1.0f);
        // The setter echoes its argument even with no part to hold it, so its answer does not tell
        // a script that anything was stored.
        EXPECT_EQ(call("setWear", "(F)F", self, {real(0.3f)}).number, 0.3f);
        EXPECT_EQ(call("getTear", "()F", self).number, 1.0f);
        EXPECT_EQ(call("setTexture", "(I)I", self, {integer(5)}).value, 1);
        EXPECT_EQ(call("getCar", "()I", self).value, 0);
    }
}

TEST_F(PartNativeCalls, DisableSlotLocksBothEndsAndEverythingBelow) {
    Resource* bracket = spawn(partType(21), "0,0,0,0,0,0");
    Resource* wing = spawn(partType(25), "", bracket);
    Resource* flap = spawn(partType(26), "", wing);
    Instance* self = partObject(bracket);
    // The first 2 is a slot id, the bracket's slot at index 0 where the wing hangs; the second 2
    // is the mode.
    call("disableSlot", "(II)V", self, {integer(2), integer(2)});
    // Mode 2 sets both bits of 0x50 on the two ends of the link. Mode 1 leaves only 0x10 on the
    // wing's end, and mode 0 clears both ends, so a later call replaces the mode before it.
    EXPECT_EQ(partOf(bracket)->slotAt(0)->flags & 0x50, 0x50);
    EXPECT_EQ(partOf(wing)->slotAt(0)->flags & 0x50, 0x50);
    // The flap was not named in the call and hangs on another slot, yet it answers -1 like the
    // wing: the lock reaches down the tree. Mode 0 brings the flap back to 0.
    EXPECT_EQ(world_game.getInfo(partOf(wing)->self, 41, 0), -1);
    EXPECT_EQ(world_game.getInfo(partOf(flap)->self, 41, 0), -1);
    call("disableSlot", "(II)V", self, {integer(2), integer(1)});
    EXPECT_EQ(partOf(wing)->slotAt(0)->flags & 0x50, 0x10);
    call("disableSlot", "(II)V", self, {integer(2), integer(0)});
    EXPECT_EQ(partOf(bracket)->slotAt(0)->flags & 0x50, 0);
    EXPECT_EQ(partOf(wing)->slotAt(0)->flags & 0x50, 0);
    EXPECT_EQ(world_game.getInfo(partOf(flap)->self, 41, 0), 0);
}

} // namespace
