#pragma once

// What the resource engine asks of the libraries above it. Each upper library
// fills its entries when it starts; tests put stand-ins in their place. An
// empty entry answers as its service does for "none". The upper records are
// known here by name only. Every entry is called on the game thread.

#include <cstdint>

class Class;
class HashTable;
class Instance;

struct ResourceServices {
    // Renderer: creates the animation binding cache (the channel maps of clips
    // on skeletons) with that many buckets and entries per chunk; null when it
    // cannot. Called once by ResourceEngine::init. Empty: no cache.
    HashTable* (*createAnimationBindingCache)(int buckets, int entriesPerChunk);
    // Renderer: frees a cache the entry above made. Called once by
    // ResourceEngine::deinit, never with null. Empty: nothing is freed.
    void (*freeAnimationBindingCache)(HashTable* cache);

    // Script machine: builds every class of a compiled class stream (the
    // bytes of a "KCLA" chunk) and answers the first, which then belongs to
    // the machine; null when the stream is refused. Called while a game type
    // loads. Empty: no class.
    Class* (*addClass)(const std::uint8_t* data, int size);
    // Script machine: a new script object of clazz whose constructor has run
    // to completion with the one argument id (the game object's record id).
    // Null for a null class. Empty: no object.
    Instance* (*newObject)(Class* clazz, std::uint32_t id);
};

// The one table of the resource engine's upward calls; all entries start empty.
extern ResourceServices res_services;
