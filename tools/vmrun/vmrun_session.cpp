/*
 * Builds a script package from a folder of sources and runs one class of it to the end. The steps
 * depend on each other: the package must exist and the resource engine be initialised before a
 * machine is made, then main is started, the scheduler ticked until nothing can run, and
 * everything taken down. The machine is the only state passed between the later steps; its thread
 * list decides when ticking ends.
 */
#include "tools/vmrun/vmrun_session.h"

#include "bindings/bind_services.h"
#include "script/runtime/Class.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/Thread.h"
#include "script/runtime/Value.h"
#include "script/runtime/vm_types.h"
#include "tools/rpkwrite/Manifest.h"
#include "tools/scriptpack/scriptpack_build.h"
#include "tools/vmrun/vmrun_out.h"
#include "world/WorldBindings.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr int kTypeTgame = 8;
// The scheduler's slice per tick, as a frame of the game gives it.
constexpr float kSlice = 5.0f;

// A thread that may still run: started, not stopped, not finished and not
// waiting on a monitor (a sleeper wakes by itself).
bool can_run(const Thread* thread) {
    // Waiting threads count as done because nothing outside the machine would wake them: with two
    // threads blocked on each other, vmrun_until_idle would otherwise tick for ever.
    constexpr std::uint32_t kDone =
        VM_THREAD_NOT_STARTED | VM_THREAD_STOPPED | VM_THREAD_FINISHED | VM_THREAD_WAITING;
    return (thread->flags & kDone) == 0;
}

} // namespace

int vmrun_build_package(const std::string& folder, const std::string& workFolder,
                        std::string* message) {
    fs::path system = fs::path(VARNOK_DEMO_DIR) / "system";
    Manifest manifest;
    ManifestError error;
    if (rpk_manifest_read((system / "system.manifest").string(), &manifest, &error) < 0) {
        *message = "the demo manifest: " + error.message;
        return -1;
    }
    std::uint32_t langId = scriptpack_lang_id(manifest);
    // New entries are numbered from one above the highest id in the manifest, whatever its order:
    // ids 3, 7, 5 give 8 for the first source.
    std::uint32_t nextId = 1;
    for (const ManifestEntry& entry : manifest.entries) {
        nextId = entry.id >= nextId ? entry.id + 1 : nextId;
    }
    std::error_code failure;
    for (const fs::directory_entry& file : fs::directory_iterator(folder, failure)) {
        std::string stem = file.path().stem().string();
        // The iterator does not go into subfolders, so only sources directly in folder become
        // classes.
        if (!file.is_regular_file() || file.path().extension() != ".java") {
            continue;
        }
        ManifestEntry entry;
        entry.id = nextId++;
        entry.type = kTypeTgame;
        entry.parent = langId;
        entry.name = stem;
        // For Foo.java the entry's data is the text "script lang\Foo.class", a carriage return, a
        // line feed and a closing zero byte.
        std::string line = "script lang\\" + stem + ".class\r\n";
        entry.data.assign(line.begin(), line.end());
        entry.data.push_back(0);
        manifest.entries.push_back(entry);
    }
    // A folder that cannot be opened gives an iterator already at its end, so the loop adds
    // nothing and the failure shows only here.
    if (failure) {
        *message = "cannot read the folder " + folder;
        return -1;
    }
    fs::create_directories(workFolder, failure);
    std::vector<std::string> folders = {(system / "src").string(), folder};
    return scriptpack_build(std::move(manifest), workFolder, folders, VARNOK_SCRIPTPACK, message);
}

JavaMachine* vmrun_machine() {
    // The natives come as the game's start brings them: through the world's
    // table, filled by the bindings, right after the bootstrap.
    bind_install_services();
    auto* machine = new JavaMachine;
    machine->bootstrap();
    world_bindings.registerNatives(machine);
    vmrun_register_out_natives(machine);
    return machine;
}

int vmrun_start_main(JavaMachine* machine, const char* className) {
    // The null first argument means that no class is given as the one asking.
    Class* found = machine->lookupClass(nullptr, className);
    if (found == nullptr) {
        return -1;
    }
    auto* thread = new Thread(machine, 0, 0, "THRD-MAIN");
    auto* argument = new Value(machine, "[LString;");
    argument->setInstance(nullptr);
    thread->pushValue(argument);
    auto* count = new Value(vm_types.intType);
    // The number of arguments is pushed last, above the argument itself: 1, for main's single
    // String array.
    count->setInt(1);
    thread->pushValue(count);
    int called = found->callStatic(thread, "main");
    if (called == 1) {
        // Completed at once (nothing to interpret): the thread has no node to
        // run, so it ends here.
        thread->stop();
    }
    // Only a negative result is a failure; a call completed at once and one left for the scheduler
    // both answer 0.
    return called < 0 ? -1 : 0;
}

void vmrun_until_idle(JavaMachine* machine) {
    for (;;) {
        bool runnable = false;
        // The list is walked afresh each round, since a tick can start or finish threads. One
        // runnable thread is enough to go on, and a sleeper counts, so time keeps passing for it.
        for (T_ListNode* node = machine->threadList()->first(); node != nullptr && !runnable;
             node = node->next()) {
            runnable = can_run(static_cast<Thread*>(node));
        }
        if (!runnable) {
            return;
        }
        machine->tick(kSlice);
        machine->clearAuxList();
    }
}

void vmrun_finish(JavaMachine* machine) {
    // The first node is fetched again each time, so the loop depends on the deleted thread leaving
    // the list. Holding a next pointer across the delete is avoided this way.
    while (T_ListNode* node = machine->threadList()->first()) {
        auto* thread = static_cast<Thread*>(node);
        thread->stop();
        delete thread;
    }
    // The machine outlives its threads, and the services go last because the machine's natives
    // were registered through them.
    delete machine;
    bind_remove_services();
}
