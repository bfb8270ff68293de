#pragma once

#include "platform/LogChannel.h"
#include "platform/T_Container.h"
#include "platform/T_VmList.h"
#include "script/runtime/NativeEntry.h"

#include <cstdint>

class ATree;
class CallFrame;
class CompilerHost;
class ScriptCompiler;
class Class;
struct ClassChunks;
class ConstantPool;
class Instance;
class StringPool;
class Thread;
class Value;
class ValueOperators;
class Variable;

// The one script virtual machine: it owns every loaded class, instance,
// script thread and pooled text, and it is the class loader, turning class
// names into Class records and loading them from the resource tree on demand.
// The game world creates it, runs bootstrap, registers the natives and ticks
// it once per frame. Game thread only; it takes no lock.
//
// While it lives it fills the script entries of the resource engine's upward
// table (the class loader of script resources, new script objects of game
// objects) and empties them when it is destroyed.
class JavaMachine : public T_VmListNode {
public:
    // Opens the "VirtualMachine" and "Script log" channels and makes the empty
    // lists, the operator object and both pools.
    JavaMachine();
    // Stops and deletes the threads of script Thread objects, writes
    // "finalizeAll() (N instances)" to the main channel, runs every pending
    // finalizer once, deletes the classes, then (through the world, or itself
    // without one) the finalized instances, and everything else.
    ~JavaMachine() override;
    JavaMachine(const JavaMachine&) = delete;
    JavaMachine& operator=(const JavaMachine&) = delete;

    // Interns the type slots, then acquires entries 43, 35 and 37 of
    // "system.rpk" in that order, which loads the system classes.
    void bootstrap();

    // Interns text in the name pool (equal texts share one entry) and stores
    // the interned text into slot when slot is not null. Null for null.
    const char* internName(const char** slot, const char* text);
    // The same for the first length bytes of text.
    const char* internName(const char** slot, const char* text, int length);

    // Class loader. findClass searches the loaded classes only: a name ending
    // in ";" or starting with "[" is a descriptor, any other name N means
    // "L" + N + ";". Null when none is loaded.
    Class* findClass(const char* name);
    // The class of pool's CPN_CLASS at index, loaded from its resource when
    // needed. A null pool or negative index is "JavaMachine::loadclass:
    // invalid input"; a class that cannot be loaded "JavaMachine::getClass:
    // class "D" not found in file "F" at line N" (both fatal; null then).
    Class* getClass(ConstantPool* pool, int index);
    // The superclass of the class descriptor names, for that class's
    // construction: getClass of pool's CPN_CLASS at index while the class is
    // marked as being built. A superclass that is the class itself, or one
    // being built further out (the class is loaded while its own ancestry is
    // loaded: two classes extending each other), is the fatal error
    // "JavaMachine::getClass: cyclic inheritance involving "D"" with the
    // superclass's descriptor; null then.
    Class* getSuperclass(const char* descriptor, ConstantPool* pool, int index);
    // The class a type name means to asking: loaded, an array class built now,
    // one asking's pool names, or one found through "system" "lang" and
    // asking's imports (recorded in asking's pool). Fatal as getClass.
    Class* lookupClass(Class* asking, const char* name);
    // lookupClass of the name when *cursor is a JT_IDENT, else null; either way
    // *cursor moves to its next sibling.
    Class* classFromNameNode(Class* asking, ATree** cursor);
    // The class the script resource id carries once acquired (loaded now at
    // full detail); null for 0 or when nothing was acquired.
    Class* loadClassResource(std::uint32_t id);
    // Builds every class of a compiled class stream. Result: the first one,
    // null when the stream failed (a fatal error).
    Class* addClass(const std::uint8_t* data, int size);
    // The resource id of the class typeName names: through "system" "lang",
    // then the imports of classTree (names read from pool). 0 when not found.
    std::uint32_t resolveImport(const ATree* classTree, ConstantPool* pool, const char* typeName);
    // The resource found by walking from entry 1 of "system.rpk" along the
    // dotted path and then the simple name (names compared without regard to
    // case) after registering the package file of the dotted package. 0 when
    // a step finds nothing.
    std::uint32_t resolveName(const char* package, const char* path, const char* simpleName);

    // The one String instance of text (made, pooled and remembered on first
    // use); null for null, or while no "LString;" class is loaded.
    Instance* newString(const char* text);
    // The same for a text of length bytes.
    Instance* newString(const char* text, int length);
    // A new value typed "LString;" holding newString(text).
    Value* newStringValue(const char* text);
    // The pooled text a String instance carries in its native pointer; null
    // for null, for an object without one, or a stale token.
    const char* stringText(Instance* string);

    // Conversions (in place; see ValueOperators for the operators).
    // Converts value to target: 1 done, 0 impossible.
    int convert(Value* value, const char* target);
    void numericPromotion(Value* left, Value* right);
    Value* booleanConversion(Value* value);
    void assignmentConversion(Variable* variable, Value* value);
    void stringConversion(Value* left, Value* right);
    bool isAssignable(const char* argument, const char* parameter);

    // Deletes every instance of the finalized list, but nothing while the
    // finalization queue is not empty: a queued object's finalizer may still
    // read the Strings and arrays it references.
    void clearAuxList();

    // One frame's share: finalizes up to 10 queued instances, collects when
    // more than 100 instances were created since the last such collection,
    // then runs the threads for slice milliseconds (JavaMachine::runThreads
    // with minimum priority 0). Result: runThreads's.
    int tick(float slice);
    // Visits the threads in list order from the scheduler cursor, running
    // each runnable one for min(slice, 10) milliseconds (10 when the slice is
    // 0), until the slice is used (never with slice 0) or a whole pass ran
    // nothing; a visited thread that is stopped is deleted. Result: 0 when
    // there is no thread, else 1.
    int runThreads(float slice, int minimumPriority);
    // A full mark-and-sweep collection; unreachable instances are queued for
    // finalization (Strings finalized at once, except those a queued object
    // references) and "gc: collected N of M instances" goes to the main log.
    // Result: N.
    int gc();
    // Runs the finalizer of every queued instance. Result: the queue length
    // before.
    int runFinalization();

    // The native registry (NativeEntry). The first registration that matches
    // a call wins. Result: 1.
    int addNative(const char* className, const char* methodName, const char* descriptor,
                  NativeFunction function);
    int addNative(const char* className, const char* methodName, const char* descriptor,
                  NativeFloatFunction function);

    // The location suffix of run-time messages: " at file "F" at line N".
    // Written into text (size bytes).
    void locationSuffix(char* text, int size) const;

    ValueOperators* operators() const { return valueOperators; }
    StringPool* strings() const { return stringPool; }
    ConstantPool* names() const { return namePool; }
    T_VmList* classList() const { return classes; }
    T_VmList* threadList() const { return threads; }
    T_VmList* instanceList() const { return instances; }
    T_VmList* finalizationQueue() const { return queued; }
    T_VmList* finalizedList() const { return finalized; }
    T_VmList* nativeList() const { return natives; }
    LogChannel& vmLog() { return machineLog; }
    LogChannel& scriptLog() { return scriptChannel; }

    // Instances created since the last collection.
    int created = 0;
    // The script time slice of a tick, milliseconds.
    float scriptTimeSlice = 5.0f;
    // The location the interpreter runs at: the source line and the
    // descriptor of the class whose method runs.
    int line = 0;
    const char* file = nullptr;
    Thread* schedulerCursor = nullptr;
    // Counts the classes added to the class list: what was found by name or
    // by assignability among the loaded classes holds while it is unchanged.
    unsigned classGeneration = 0;
    // A class the machine itself asks for by name on every call or new
    // String, as findClass finds it; found again once the class generation
    // has moved on.
    struct KeptClass {
        Class* clazz = nullptr;
        unsigned generation = 0;
        bool known = false;
    };
    Class* findKept(const char* name, KeptClass* kept);
    KeptClass keptString;
    KeptClass keptNative;
    // Runs of Thread::run in progress, one inside another.
    int runNesting = 0;
    T_Container* markStack = nullptr;

    // Spare call frames: a frame the interpreter no longer needs is kept
    // (up to a few dozen) for the next call instead of going back to the
    // heap. takeFrame answers a spare frame or null.
    CallFrame* takeFrame() {
        return spareFrames.count() > 0 ? static_cast<CallFrame*>(spareFrames.pop()) : nullptr;
    }
    // Keeps an emptied frame (one taken off its thread) or deletes it.
    void keepFrame(CallFrame* frame) {
        if (threads == nullptr || spareFrames.count() >= kSpareFrames ||
            spareFrames.push(frame) != 0) {
            dropFrame(frame);
        }
    }
    // Spare frames kept for the next calls: more than a deep recursion of the
    // game's scripts needs.
    static constexpr int kSpareFrames = 64;
    static void dropFrame(CallFrame* frame);

    // The compiler. compileSource makes the class file of a base path (or of
    // a ".java" path, rewritten in place into its base path) ready, compiling
    // its source when there is one; compileAll compiles the sources found in
    // "src" folders below folder and returns their count. Fatal on failure.
    int compileSource(char* path);
    int compileAll(char* folder);
    ScriptCompiler* compiler() const { return scriptCompiler; }

private:
    friend class MachineClassSink;
    // Checks a class's records before a Class is built from them; a name that
    // is no Utf8 entry is "JavaMachine::addClass: damaged chunk XXXX".
    bool checkClassRecords(const ClassChunks& chunks);

    ValueOperators* valueOperators;
    T_VmList* natives;
    T_VmList* classes;
    T_VmList* threads;
    T_VmList* instances;
    T_VmList* queued;
    T_VmList* finalized;
    T_VmList* compileUnits;
    T_Container spareFrames;
    StringPool* stringPool;
    ConstantPool* namePool;
    // Descriptors of the classes whose superclass is being loaded, the
    // innermost last.
    T_Container building;
    LogChannel machineLog;
    LogChannel scriptChannel;
    // Answers the compiler's questions with this machine's class loader.
    CompilerHost* compilerHost;
    ScriptCompiler* scriptCompiler;
};
