#pragma once

#include "resources/GameTypeData.h"
#include "resources/Resource.h"

#include <cstdint>
#include <vector>

// Stands in for the game type resource (TGAME) while the resource engine
// loads no record on acquire: vmrun marks every game type of its package
// loaded up front, and a record whose data is a "KCLA" chunk hands the class
// stream inside to the script machine only at its first acquire, so classes
// load in the order the machine asks for them (superclasses first), as they
// would through the loader. Records of other data carry no class.
class VmrunGameType : public Resource {
public:
    explicit VmrunGameType(const ResourceDescriptor& descriptor) : Resource(&descriptor) {}
    ResourceData* getData(float detail) override;

    GameTypeData data;
    // The class stream, emptied once handed over.
    std::vector<std::uint8_t> stream;
};

// Puts the stand-in in the game type's place in the type table (after the
// resource engine's init, before any package opens).
void vmrun_game_types_install();
// Opens the package and loads every game type record of it: reads its data
// block and marks it loaded. Result: the number of class streams found.
int vmrun_game_types_load(const char* packageName);
// Gives the type table its previous factory back.
void vmrun_game_types_remove();
