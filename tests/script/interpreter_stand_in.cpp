// Stand-ins for the interpreter and the native bridge: the class model and
// call tests never run code, so reaching either is a test failure.
#include "script/runtime/Thread.h"

#include <cstdio>
#include <cstdlib>

float Thread::run(float budget) {
    (void)budget;
    std::fprintf(stderr, "stand-in: Thread::run called\n");
    std::abort();
}

int Thread::callNative(const MethodRef& method, Class* lookup, Instance* instance) {
    (void)method;
    (void)lookup;
    (void)instance;
    std::fprintf(stderr, "stand-in: Thread::callNative called\n");
    std::abort();
}
