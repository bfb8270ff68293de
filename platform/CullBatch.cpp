/*
 * Fills a batch's parallel test arrays, one slot per call, choosing the test function when the
 * test is added.
 */
#include "platform/CullBatch.h"

#include "platform/CullVolume.h"
#include "platform/sys_cull.h"

int CullBatch::addTest(const CullVolume& volume, int kind, int match, int outside, int inside,
                       int crossing) {
    if (testCount < 0 || testCount >= kMaxTests) {
        return -1;
    }
    int slot = testCount;
    volumes[slot] = &volume;
    matchCodes[slot] = match;
    outsideCodes[slot] = outside;
    insideCodes[slot] = inside;
    crossingCodes[slot] = crossing;
    // A later change of the volume's mode does not change this choice.
    tests[slot] = sys_cull_function(volume.mode, kind);
    testCount = slot + 1;
    return slot;
}
