#pragma once

// Counters of the resource engine, read by the debug overlay. Game thread only.
struct ResourceStatistics {
    int liveRecords = 0; // records constructed and not yet destroyed
    int liveGameInstances = 0;
    int livePhysicsInstances = 0;
    int liveRenderInstances = 0;
    int immediateLoads = 0; // package loads done inside an acquire call
    int queuedTextureReads = 0;
    int textureLoadsThisFrame = 0;
    int mostTextureLoadsInFrame = 0;
    int scannedInUse = 0; // visited by the last budget pass
    int scannedLoaded = 0;
    int unloaded = 0; // unloaded by the last budget pass
};

extern ResourceStatistics res_statistics;
