#pragma once

#include "resources/GameTypeData.h"
#include "resources/Resource.h"

#include <cstdint>

struct Bound;

// A game type (UC_TGAME): the native game type and/or the script class of a
// kind of game object, with a description. Its data is read from the start
// to its end: a "KCLA" chunk (tag, u32 size, a compiled class chunk stream)
// becomes the script class; a "KCFG" chunk (tag, u32 size, a native type
// name ended by a NUL or blank, then the type's descriptor text) creates the
// native type with its descriptor held in memory; anything else is a text
// line: "script FILE.EXT" and "native NAME ARGS" (both only above detail
// 0.5) and "description TEXT". A chunk whose size runs past the data ends the
// walk. Loads at detail 1.0 with data, 0.0 without. Game thread only.
class GameTypeResource : public Resource {
public:
    explicit GameTypeResource(const ResourceDescriptor& descriptor);
    // As unload, then the record's own teardown.
    ~GameTypeResource() override;

    ResourceData* getData(float) override { return &data; }
    // When loaded: the native type is unloaded and deleted, the class
    // forgotten (it belongs to the script machine), the description and the
    // descriptor copy freed. Returns 0.
    int unload(int mode) override;
    float load(const void* bytes, float value) override;

    GameTypeData data;

private:
    void parse(const uint8_t* bytes, uint32_t length, float value);
    void parseLine(const char* line, float value);
    // Creates the native type name with arguments; with a load detail above
    // 0.9 also loads it. An unknown name changes nothing.
    void createNativeType(const char* name, const char* arguments, float value);
    void createFromDescriptor(const uint8_t* text, uint32_t size, float value);
    void dropNativeType();
    void dropDescriptorCopy();
    void addScriptFile(const char* file);
};

// The factory of UC_TGAME.
Resource* res_make_game_type(const ResourceDescriptor& descriptor, const Bound* bound,
                             uint32_t extra);
