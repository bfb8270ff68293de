/*
 * Turns lock and unlock into a wait on and a release of one semaphore, held from construction to
 * destruction; slot 0 is stored as 1 to differ from none.
 */
#include "platform/Mutex.h"

#include "platform/sys_semaphore.h"

Mutex::Mutex(int user) {
    int slot = sys_semaphore_create(1, 1, user);
    semaphore = slot >= 0 ? slot + 1 : 0;
}

Mutex::~Mutex() {
    if (semaphore != 0) {
        sys_semaphore_close(semaphore - 1);
        semaphore = 0;
    }
}

int Mutex::lock() {
    if (semaphore == 0) {
        return 0;
    }
    return sys_semaphore_wait(semaphore - 1) == 0 ? 0 : -1;
}

void Mutex::unlock() {
    if (semaphore != 0) {
        sys_semaphore_release(semaphore - 1);
    }
}
