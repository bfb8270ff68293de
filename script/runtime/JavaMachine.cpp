/*
 * Builds and tears down the script machine, connects it to the resource engine and makes the
 * shared script Strings. The constructor creates lists, pools and compiler, then puts four plain
 * functions into res_services; three of them reach the machine through serving_machine and answer
 * null or 0 while there is none. For a String, newString stores a token of the pooled text in the
 * instance's first variable, and stringText resolves that token again. The destructor depends on
 * its order: threads of script objects stop, finalizers run, and only then do classes, instances
 * and pools go.
 */
#include "script/runtime/JavaMachine.h"

#include "platform/sys_main_log.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/ResourceServices.h"
#include "script/compiler/CompilerHost.h"
#include "script/compiler/CompilerLog.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/runtime/Block.h"
#include "script/runtime/CallFrame.h"
#include "script/runtime/Class.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/Instance.h"
#include "script/runtime/ScriptServices.h"
#include "script/runtime/StringPool.h"
#include "script/runtime/Thread.h"
#include "script/runtime/Value.h"
#include "script/runtime/ValueOperators.h"
#include "script/runtime/Variable.h"
#include "script/runtime/vm_compiler_host.h"
#include "script/runtime/vm_types.h"

#include <cstring>

namespace {

// The machine that serves the resource engine's script entries.
JavaMachine* serving_machine = nullptr;

Class* serve_add_class(const std::uint8_t* data, int size) {
    return serving_machine != nullptr ? serving_machine->addClass(data, size) : nullptr;
}

// Makes the object, then runs its constructor on a throwaway thread with the resource id as the
// one argument. The object is returned even when callConstructor answers nonzero and nothing is
// run.
Instance* serve_new_object(Class* clazz, std::uint32_t id) {
    if (serving_machine == nullptr || clazz == nullptr) {
        return nullptr;
    }
    Instance* object = clazz->newInstance();
    // The temporary flag makes Instance::wait answer -1, so a constructor that waits cannot park
    // this thread.
    auto* thread = new Thread(serving_machine, 10, VM_THREAD_TEMPORARY, "THRD-CREATE");
    auto* argument = new Value(vm_types.intType);
    // The script int is signed: an id of 4294967295 arrives as -1, with the same 32 bits.
    argument->setInt(static_cast<std::int32_t>(id));
    thread->pushValue(argument);
    // The argument count goes on top of the arguments: for id 7 the stack holds 7, then 1.
    auto* count = new Value(vm_types.intType);
    count->setInt(1);
    thread->pushValue(count);
    if (object->callConstructor(thread, clazz) == 0) {
        thread->run(0.0f);
    }
    // A popped value belongs to the popper, so whatever the call left on the stack is deleted here
    // before the thread goes.
    while (thread->stackCount() > 0) {
        delete thread->popValue();
    }
    thread->stop();
    delete thread;
    return object;
}

// The resource engine names a class without extension ("Data\Scripts\Car");
// the compiler may rewrite its path in place, so it gets a copy.
int serve_compile_source(const char* name) {
    if (serving_machine == nullptr || name == nullptr) {
        return 0;
    }
    char path[1025];
    sys_strncpy(path, name, static_cast<int>(sizeof path));
    return serving_machine->compileSource(path);
}

// A script object a resource holds is pinned, so the collector leaves it.
void serve_set_held_by_resource(Instance* object, int held) {
    if (object == nullptr) {
        return;
    }
    // The pin is one bit, not a count: a single release clears it however often it was set.
    if (held != 0) {
        object->flags |= VM_INSTANCE_PINNED;
    } else {
        object->flags &= ~static_cast<std::uint32_t>(VM_INSTANCE_PINNED);
    }
}

} // namespace

JavaMachine::JavaMachine()
    : valueOperators(new ValueOperators(this)), natives(new T_VmList), classes(new T_VmList),
      threads(new T_VmList), instances(new T_VmList), queued(new T_VmList), finalized(new T_VmList),
      compileUnits(new T_VmList), stringPool(new StringPool), namePool(new ConstantPool) {
    machineLog.open("VirtualMachine");
    scriptChannel.open("Script log");
    // The host comes first because the compiler is constructed with it.
    compilerHost = vm_new_compiler_host(this);
    scriptCompiler = new ScriptCompiler(compilerHost);
    vm_compiler_set_log(&machineLog);
    // The machine built last serves the resource engine, replacing an earlier one.
    serving_machine = this;
    res_services.addClass = serve_add_class;
    res_services.newObject = serve_new_object;
    res_services.compileSource = serve_compile_source;
    res_services.setHeldByResource = serve_set_held_by_resource;
}

JavaMachine::~JavaMachine() {
    // Threads of script Thread objects go first: nothing runs from here on.
    for (T_ListNode* node = threads->first(); node != nullptr;) {
        auto* thread = static_cast<Thread*>(node);
        // The next node is read before the thread, which is itself the current node, may be
        // deleted.
        node = node->next();
        if (thread->scriptInstance != nullptr) {
            thread->stop();
            delete thread;
        }
    }
    // Counts the instances list alone; queued instances are finalized below too but are not in
    // this number.
    int live = 0;
    for (T_ListNode* node = instances->first(); node != nullptr; node = node->next()) {
        ++live;
    }
    sys_main_log.printf("finalizeAll() (%d instances)\n", live);
    // Each finalizer moves its instance to the finalized list; an instance
    // whose finalizer ran already is moved without running it again.
    T_VmList* pending[] = {instances, queued};
    // The head is read afresh on each pass because a finalizer may change the lists. The loop ends
    // only because each pass takes the head instance off its list.
    for (T_VmList* list : pending) {
        while (T_ListNode* node = list->first()) {
            auto* instance = static_cast<Instance*>(node);
            if ((instance->flags & VM_INSTANCE_FINALIZED) != 0) {
                instance->unlink();
                finalized->append(instance);
            } else {
                instance->runFinalizer();
            }
        }
    }
    // Finalizers are methods of these classes, so the classes must outlast the loop above.
    delete classes;
    classes = nullptr;
    if (vm_services.flushDestructionQueues != nullptr) {
        vm_services.flushDestructionQueues();
    } else {
        // clearAuxList does nothing while the queue holds an instance; the loop above has emptied
        // it.
        clearAuxList();
    }
    delete instances;
    delete threads;
    threads = nullptr;
    // Spare frames are drained after the threads, since keepFrame can still add to them until
    // threads is null. From then on it deletes each frame it is given.
    while (spareFrames.count() > 0) {
        delete static_cast<CallFrame*>(spareFrames.pop());
    }
    delete queued;
    delete finalized;
    delete natives;
    delete valueOperators;
    delete stringPool;
    delete namePool;
    // The type slots hold text interned in the name pool, so they are emptied once that pool is
    // gone.
    vm_types = VmTypes();
    machineLog.write("\n\n");
    scriptChannel.write("\n\n");
    machineLog.close();
    scriptChannel.close();
    delete compileUnits;
    delete markStack;
    // The compiler's log pointer refers to a member of this machine and must not outlive it.
    vm_compiler_set_log(nullptr);
    delete scriptCompiler;
    delete compilerHost;
    // When a newer machine has taken over, the entries serve that one and stay in place.
    if (serving_machine == this) {
        serving_machine = nullptr;
        res_services.addClass = nullptr;
        res_services.newObject = nullptr;
        res_services.compileSource = nullptr;
        res_services.setHeldByResource = nullptr;
    }
}

// Defined here because the header only declares CallFrame, and delete needs the full type to run
// its destructor.
void JavaMachine::dropFrame(CallFrame* frame) {
    delete frame;
}

const char* JavaMachine::internName(const char** slot, const char* text) {
    const char* interned = text != nullptr ? namePool->getUtf8(namePool->addUtf8(text)) : nullptr;
    // A null text also writes null to the slot, so no earlier name stays behind.
    if (slot != nullptr) {
        *slot = interned;
    }
    return interned;
}

const char* JavaMachine::internName(const char** slot, const char* text, int length) {
    const char* interned =
        text != nullptr ? namePool->getUtf8(namePool->addUtf8(text, length)) : nullptr;
    if (slot != nullptr) {
        *slot = interned;
    }
    return interned;
}

Instance* JavaMachine::newString(const char* text) {
    return text != nullptr ? newString(text, static_cast<int>(std::strlen(text))) : nullptr;
}

Instance* JavaMachine::newString(const char* text, int length) {
    if (text == nullptr) {
        return nullptr;
    }
    // Asking twice for "abc" gives the same Instance, so callers share it.
    if (Instance* shared = stringPool->getString(text, length)) {
        return shared;
    }
    // The class is looked up before the text is pooled; without it, nothing is added to the pool.
    Class* stringClass = findKept("LString;", &keptString);
    if (stringClass == nullptr) {
        return nullptr;
    }
    Instance* string = stringClass->newInstance();
    const char* pooled = stringPool->add(text, length);
    // The variable holds an int token, not an address. stringText must resolve it with the same
    // TOKEN_TEXT kind and from the same variable 0.
    if (Variable* pointer = string->getVariableAt(0)) {
        pointer->setInt(sys_token_of(pooled, TOKEN_TEXT));
    }
    stringPool->setString(pooled, length, string);
    return string;
}

// A null text still gives a value, one that holds a null instance.
Value* JavaMachine::newStringValue(const char* text) {
    auto* value = new Value(this, "LString;");
    value->setInstance(newString(text));
    return value;
}

const char* JavaMachine::stringText(Instance* string) {
    if (string == nullptr) {
        return nullptr;
    }
    Variable* pointer = string->getVariableAt(0);
    if (pointer == nullptr) {
        return nullptr;
    }
    return static_cast<const char*>(sys_token_get(pointer->getInt(), TOKEN_TEXT));
}

void JavaMachine::clearAuxList() {
    if (queued->first() != nullptr) {
        return;
    }
    // Deleting an instance must also take it off the list, as the loop reads the head again each
    // time.
    while (T_ListNode* node = finalized->first()) {
        delete static_cast<Instance*>(node);
    }
}

void JavaMachine::locationSuffix(char* text, int size) const {
    sys_snprintf(text, size, " at file \"%s\" at line %d", file != nullptr ? file : "", line);
}
