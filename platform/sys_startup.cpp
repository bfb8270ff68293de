// The library's start-up and shutdown hooks. This file is an object library
// linked into every executable, so the hooks are never dropped for want of a
// caller. Priority 101 runs the start-up before the program's constructors of
// default priority; at exit the runtime runs the static destructors before the
// ELF destructors, among which priority 101 runs last.

#include "platform/sys_startup.h"

#include "platform/AsyncFileReader.h"
#include "platform/SoundVoiceManager.h"
#include "platform/sys_clock.h"
#include "platform/sys_file.h"
#include "platform/sys_main_log.h"
#include "platform/sys_os_file.h"
#include "platform/sys_semaphore.h"
#include "platform/sys_thread.h"

int sys_library_startup() {
    sys_semaphore_init();
    sys_thread_table_init();
    sys_os_files_init();
    AsyncFileReader::instance().start();
    sys_file_layer_init();
    sys_clock_init();
    sys_voice_manager.init();
    sys_main_log.open("");
    return 0;
}

void sys_library_shutdown() {
    sys_main_log.close();
    sys_file_layer_shutdown();
    AsyncFileReader::instance().stop();
    sys_os_files_shutdown();
    sys_semaphore_close_all();
}

namespace {

__attribute__((constructor(101))) void library_startup_hook() {
    sys_library_startup();
}

__attribute__((destructor(101))) void library_shutdown_hook() {
    sys_library_shutdown();
}

} // namespace
