#include "vehicles/part_natives.h"

#include "script/runtime/JavaMachine.h"
#include "vehicles/car_calc_dyno.h"

#include <cstring>

PartNativeRow car_part_natives[CAR_PART_NATIVE_COUNT] = {
    {"LPart;", "getSlots", "()I", nullptr, nullptr},
    {"LPart;", "getSlotID", "(I)I", nullptr, nullptr},
    {"LPart;", "getSlotIndex", "(I)I", nullptr, nullptr},
    {"LPart;", "partOnSlot", "(I)LPart;", nullptr, nullptr},
    {"LPart;", "slotIDOnSlot", "(I)I", nullptr, nullptr},
    {"LPart;", "getSlotDamage", "(I)LString;", nullptr, nullptr},
    {"LPart;", "setSlotDamage", "(ILString;)V", nullptr, nullptr},
    {"LPart;", "getCar", "()LPart;", nullptr, nullptr},
    {"LPart;", "getWear", "()F", nullptr, nullptr},
    {"LPart;", "setWear", "(F)F", nullptr, nullptr},
    {"LPart;", "getTear", "()F", nullptr, nullptr},
    {"LPart;", "setTear", "(F)F", nullptr, nullptr},
    {"LPart;", "disableSlot", "(II)V", nullptr, nullptr},
    {"LPart;", "getTexture", "()I", nullptr, nullptr},
    {"LPart;", "setTexture", "(I)I", nullptr, nullptr},
    {"LPart;", "getMesh", "()I", nullptr, nullptr},
    {"LPart;", "setMesh", "(I)I", nullptr, nullptr},
    {"LPart;", "getLogo", "()I", nullptr, nullptr},
    {"LPart;", "getCar", "()I", nullptr, nullptr},
    {"LDynoData;", "calcDyno", "(F)F", nullptr, car_calc_dyno},
};

namespace {

// The once-only mark lives in the machine: its own list of registrations.
bool registered_with(JavaMachine* machine) {
    const PartNativeRow& first = car_part_natives[0];
    for (T_ListNode* node = machine->nativeList()->first(); node != nullptr; node = node->next()) {
        auto* entry = static_cast<NativeEntry*>(node);
        if (std::strcmp(entry->className, first.className) == 0 &&
            std::strcmp(entry->methodName, first.methodName) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

void car_register_part_natives(JavaMachine* machine) {
    if (machine == nullptr || registered_with(machine)) {
        return;
    }
    for (const PartNativeRow& row : car_part_natives) {
        if (row.floatFunction != nullptr) {
            machine->addNative(row.className, row.methodName, row.descriptor, row.floatFunction);
        } else {
            machine->addNative(row.className, row.methodName, row.descriptor, row.function);
        }
    }
}
