/*
 * Implements a game object that is nothing but a stored position. createInstance() parses the
 * position into the record, and getInfo() code 2 hands it back; nothing shown here changes it in
 * between, as events are ignored.
 */
#include "world/types/CheckpointType.h"

#include "platform/sys_text.h"
#include "world/types/world_type_info.h"

#include <new>

namespace {

// Room of the creation text's last word, terminator included ("%64s").
constexpr int kWordSize = 65;

} // namespace

NativeInstance* CheckpointType::createInstance(ResourceRef& object, const char* params) {
    auto* record = new (std::nothrow) CheckpointInstance;
    if (record == nullptr) {
        return nullptr;
    }
    record->self.assign(object);
    float values[7] = {};
    char word[kWordSize] = "2";
    // The unused fields are still parsed. Values the text does not reach stay 0, so "4,2" gives
    // the position (4, 2, 0), and a null text gives the origin.
    sys_sscanf(params != nullptr ? params : "", "%f,%f,%f,%f,%f,%f,%f,%64s", &values[0], &values[1],
               &values[2], &values[3], &values[4], &values[5], &values[6], word);
    record->position.set(values[0], values[1], values[2]);
    // load() raises the count to 1, so later instances skip this until unload() sets it back to 0.
    if (loadCount == 0) {
        load();
    }
    return record;
}

// Does nothing with events, so a checkpoint's record stays as it was created.
void CheckpointType::handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                                 int32_t argument) {
    (void)record;
    (void)sender;
    (void)code;
    (void)argument;
}

int32_t CheckpointType::getInfo(NativeInstance* record, int code, int32_t argument) {
    if (code != 2) {
        return 0;
    }
    world_info_write_vector(static_cast<CheckpointInstance*>(record)->position, argument);
    return 1;
}

GameType* world_make_checkpoint_type(const char* parameters, Resource* gameType) {
    (void)parameters;
    (void)gameType;
    return new (std::nothrow) CheckpointType;
}
