#pragma once

#include <cstdint>

// The game's settings: fields of the script instance of the game object
// "Config", which the world's config handle names, read by key when they are
// needed. Before that object exists (its handle does not acquire) the answer
// is 0, 0.0 or null without a message; an object without a script instance
// writes "GetConfigData: Config data not present" to the main log and gives
// the same. A key the Config class does not declare, or of another type, is
// the fatal error of the vm_get_*_field routines. Game thread only.
std::int32_t GetConfigDataInt(const char* key);
float GetConfigDataFloat(const char* key);
// The text the String field holds: pooled by the script machine, valid while
// the String lives; null for a null field.
const char* GetConfigDataString(const char* key);
