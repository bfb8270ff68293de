#pragma once

// What the resource engine asks of the libraries above it. Each upper library
// fills its entries when it starts; tests put stand-ins in their place. An
// empty entry answers as its service does for "none". The upper records are
// known here by name only. Every entry is called on the game thread.

class HashTable;

struct ResourceServices {
    // Renderer: creates the animation binding cache (the channel maps of clips
    // on skeletons) with that many buckets and entries per chunk; null when it
    // cannot. Called once by ResourceEngine::init. Empty: no cache.
    HashTable* (*createAnimationBindingCache)(int buckets, int entriesPerChunk);
    // Renderer: frees a cache the entry above made. Called once by
    // ResourceEngine::deinit, never with null. Empty: nothing is freed.
    void (*freeAnimationBindingCache)(HashTable* cache);
};

// The one table of the resource engine's upward calls; all entries start empty.
extern ResourceServices res_services;
