/*
 * Looks settings up by acquiring the config object on each call and reading the field named by key
 * from its script instance. No value is cached here, so a changed field shows at the next call.
 * The three getters share config_instance and differ only in the field type and the default.
 */
#include "world/world_config.h"

#include "platform/sys_main_log.h"
#include "resources/GameInstanceData.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/vm_fields.h"
#include "world/GameWorld.h"
#include "world/world_object.h"

namespace {

// The Config object's script instance; null when the object is missing, or
// when it has no instance, which is logged.
Instance* config_instance() {
    GameInstanceData* data = world_acquire_object(world_game.config);
    if (data == nullptr) {
        return nullptr;
    }
    if (data->scriptObject == nullptr) {
        sys_main_log.write("GetConfigData: Config data not present\n");
    }
    return data->scriptObject;
}

} // namespace

std::int32_t GetConfigDataInt(const char* key) {
    Instance* config = config_instance();
    return config != nullptr ? vm_get_int_field(config, key) : 0;
}

float GetConfigDataFloat(const char* key) {
    Instance* config = config_instance();
    return config != nullptr ? vm_get_float_field(config, key) : 0.0f;
}

const char* GetConfigDataString(const char* key) {
    Instance* config = config_instance();
    // The machine is needed as well, since it supplies the characters of the String.
    if (config == nullptr || world_game.machine == nullptr) {
        return nullptr;
    }
    Instance* text = vm_get_instance_field(config, key, "LString;");
    return world_game.machine->stringText(text);
}
