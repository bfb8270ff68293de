#pragma once

#include "world/NativeInstance.h"
#include "world/types/QuietType.h"

#include <cstdint>

// The record of one walkway: the key its walk network is built under.
class WalkInstance : public NativeInstance {
public:
    int32_t key = 0;
};

// The native game type "walk": a walkway that hands its walk network text
// to the pedestrian manager of its world-tree root (getInfo 61), which
// builds the network and its pedestrians.
class WalkType : public QuietType {
public:
    void load() override { ++loadCount; }
    // Parameters "%d;" and the network text of letter pairs: the key and
    // the text after the ';' go to the manager's addWalkNetwork. Without a
    // ';' nothing is built (key 0).
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    // Asks the manager to remove the key's network, frees the record.
    // Result 1.
    int destroyInstance(NativeInstance* record, int mode) override;

    int32_t loadCount = 0;
};

// The "walk" row's factory of the native type table.
GameType* world_make_walk_type(const char* parameters, Resource* gameType);
