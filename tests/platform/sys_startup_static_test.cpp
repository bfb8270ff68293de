// A static object in a file of its own, constructed among the program's other
// static objects: what it finds at construction shows that the library
// start-up ran before every static constructor.

#include "platform/AsyncFileReader.h"
#include "platform/Mutex.h"
#include "platform/sys_main_log.h"

namespace {

struct StartupWitness {
    Mutex mutex;
    bool logOpen = sys_main_log.slot() >= 0;
    bool readerRunning = AsyncFileReader::instance().isRunning();
};

StartupWitness witness;

} // namespace

Mutex& startup_witness_mutex() {
    return witness.mutex;
}

bool startup_witness_saw_library() {
    return witness.logOpen && witness.readerRunning;
}
