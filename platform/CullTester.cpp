/*
 * Calls a batch's test functions in turn, with one flag shared by all callers.
 */
#include "platform/CullTester.h"

#include "platform/CullBatch.h"

CullTester sys_cull_tester;

int CullTester::run(CullBatch& batch) {
    // Testing and claiming are one atomic step, so two threads cannot both enter.
    if (busy.exchange(true)) {
        return -1;
    }
    if (batch.entryCount > 0) {
        int count = batch.testCount < CullBatch::kMaxTests ? batch.testCount : CullBatch::kMaxTests;
        for (int i = 0; i < count; ++i) {
            if (batch.tests[i] != nullptr) {
                batch.tests[i](i, batch);
            }
        }
    }
    busy.store(false);
    return 0;
}
