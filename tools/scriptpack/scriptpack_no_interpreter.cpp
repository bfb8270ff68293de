// The package build compiles and never runs script code, but the class model
// it links refers to the interpreter and the native bridge. These weak
// definitions fill those references until the script library defines them;
// a definition there then takes their place. Reaching one is a fault of the
// tool.
#include "script/runtime/Thread.h"

#include <cstdio>
#include <cstdlib>

__attribute__((weak)) float Thread::run(float budget) {
    (void)budget;
    std::fprintf(stderr, "scriptpack: no script code runs while packing\n");
    std::abort();
}

__attribute__((weak)) int Thread::callNative(const MethodRef& method, Class* lookup,
                                             Instance* instance) {
    (void)method;
    (void)lookup;
    (void)instance;
    std::fprintf(stderr, "scriptpack: no script code runs while packing\n");
    std::abort();
}
