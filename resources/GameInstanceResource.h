#pragma once

#include "resources/GameInstanceData.h"
#include "resources/InstanceResource.h"
#include "resources/res_types.h"

#include <cstdint>

class GameTypeData;
struct Bound;

// Room of the "params" word of a game object, terminator included.
constexpr int RES_PARAMS_SIZE = 2049;

// A game object (UC_IGAME): an instance record whose data binds it to its
// game type and holds the type's per-object record and the script object.
// Loading reads the package data, binds the type and makes the object's two
// halves (the native instance through the type, the script object on a
// constructor thread) and registers it with the world; unloading asks the
// type to destroy the native instance (which may keep the object), deletes
// the children and frees the tables. It counts as a live game instance while
// loaded. Game thread only.
class GameInstanceResource : public InstanceResource {
public:
    GameInstanceResource(const ResourceDescriptor& descriptor, const Bound* bound);
    // Unloads with mode 1 (forced), then the instance's own teardown.
    ~GameInstanceResource() override;

    ResourceData* getData(float) override { return &data; }
    int isUpdateable() override { return (flags & RIF_UPDATEABLE) != 0 ? 1 : 0; }
    // mode bit 0: forced (the record is deleted); bit 1: called for a parent.
    // 1 when the object stays (a run-time object unless forced, a child that
    // stayed, or a native type that keeps it), else 0.
    int unload(int mode) override;
    float load(const void* bytes, float value) override;
    // The native type's update of the native instance; always done.
    int update(float value, T_List* deferred) override;
    int isGameInstance() override { return 1; }

    // Loaded (counted once per loaded spell).
    void markLoaded();
    // Makes the halves of the object from typeData: the native instance from
    // params and the script object: existing when given, else, with construct
    // and a class, a new object whose constructor ran. Then registers the
    // object with the world. Neither half: the fatal error missingText
    // (code 0).
    void makeObject(GameTypeData* typeData, const char* params, Instance* existing, bool construct,
                    const char* missingText);
    // The game-type data of the bound type after acquiring it with flags, or
    // null.
    GameTypeData* acquireType(uint32_t acquireFlags);

    GameInstanceData data;

private:
    void forgetScriptObject();
    // Counts the record out of the live game instances once, if it was
    // counted in.
    void uncount();

    // Whether markLoaded counted it in. The engine may also mark a record
    // without data loaded (its setLoaded alone), which is not counted, so an
    // unload must not count it out either.
    bool counted = false;
};

// The factory of UC_IGAME.
Resource* res_make_game_instance(const ResourceDescriptor& descriptor, const Bound* bound,
                                 uint32_t extra);
