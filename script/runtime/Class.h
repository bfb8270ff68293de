#pragma once

#include "platform/T_VmList.h"
#include "script/runtime/RecordTable.h"

#include <cstdint>

class ATree;
class Block;
class ConstantPool;
class Instance;
class JavaMachine;
class Signature;
class Thread;
class TreeCode;
class TreeTable;
class Variable;

// Field flags and method flags of the class-file tables.
enum {
    VM_ACC_STATIC = 0x08,
    VM_ACC_NATIVE = 0x40,
};

class Class;

// A field found by name: the class that declares it and its table entry.
struct FieldRef {
    Class* owner = nullptr;
    FieldEntry* entry = nullptr;
    explicit operator bool() const { return entry != nullptr; }
};

// A method found by name and arguments: the declaring class and its entry.
struct MethodRef {
    Class* owner = nullptr;
    MethodEntry* entry = nullptr;
    explicit operator bool() const { return entry != nullptr; }
};

// A script class loaded into the machine: its constant pool, field and method
// tables and code trees as a class file carries them, its statics and its
// superclass. The statics block holds this class's statics after copies of
// all its ancestors' (root first), so each class owns its own copy of every
// inherited static. Array classes ("[" + element) have a pool of their own and
// no tables or trees. Classes live until the machine dies; the class owns its
// records. Game thread only.
class Class : public T_VmListNode {
public:
    // Builds a class from its records (taken over) and appends it to the
    // machine's class list; the superclass is loaded first. The statics of
    // the chain are made root first and their initialisers run; a static of
    // the class's own type with an initialiser is the fatal error
    // "Class::Class: self-contained recursive structure in" + type.
    Class(JavaMachine* machine, ATree* classTree, ConstantPool* pool, TreeTable* trees,
          FieldTable* fields, MethodTable* methods, int thisIndex, int superIndex);
    // An array class of the interned descriptor, a subclass of "LObject;".
    Class(JavaMachine* machine, const char* arrayDescriptor);
    ~Class() override;

    const char* getName() const { return name; }
    bool isArray() const { return name != nullptr && name[0] == '['; }
    // The named class when it is loaded and this class is it or derives from
    // it, else null.
    Class* isSubclassOf(const char* className);

    // Searches this class, then each superclass.
    FieldRef getField(const char* fieldName);
    // This class only; the name is compared by its Utf8 index in the pool.
    FieldEntry* getOwnField(const char* fieldName);
    // The entry's position in a statics block or an instance block: fields of
    // the same kind in all ancestors plus those before it in its own table.
    int fieldSlot(const FieldEntry* entry);
    // Fields of kind (0 instance, VM_ACC_STATIC) in this class and its
    // ancestors.
    int countFields(int kind);

    // getmethod on this class, then each superclass.
    MethodRef getMethodRef(const char* methodName, Signature* arguments);
    // What getMethodRef found lately for the name and argument types
    // (count of them, interned), when no class was added since; else none.
    MethodRef foundMethod(const char* methodName, const char* const* types, int count) const;
    // Keeps what getMethodRef found for the name and argument types; a name
    // of 32 characters or more, or more than kCallTypes types, is not kept.
    void keepMethod(const char* methodName, const char* const* types, int count,
                    const MethodRef& method);
    // Argument lists longer than this are never kept.
    static constexpr int kCallTypes = 6;
    // This class only: the first entry of that name whose parameters equal the
    // arguments', else the first whose parameters each accept their argument.
    MethodEntry* getmethod(const char* methodName, Signature* arguments);
    // The entry's signature, made on first use.
    Signature* methodSignature(MethodEntry* entry) {
        return entry->parsedSignature != nullptr ? entry->parsedSignature : makeSignature(entry);
    }
    // The entry's name in this class's pool.
    const char* methodName(MethodEntry* entry);
    // The code tree of a 1-based tree number; null for 0 or one out of range.
    ATree* codeTree(int number) const;
    // The compiled code of a code tree (by number, or by its root), made on
    // first use; null when there is no such tree or it cannot be compiled.
    TreeCode* treeCode(int number) {
        if (compiled != nullptr && number >= 1 && number <= compiledCount &&
            compiled[number - 1] != nullptr) {
            return compiled[number - 1];
        }
        return compileTree(number);
    }
    TreeCode* codeOfTree(const ATree* root);

    Variable* getStaticAt(int position);
    Variable* getStatic(const char* staticName);
    // The instance variables every object of the class gets, the root
    // ancestor's first, in table order: made once from the field tables.
    struct InstanceField {
        const char* type; // interned
        const char* name;
        Class* owner;       // the declaring class
        ATree* initializer; // or null
    };
    struct InstanceLayout {
        InstanceField* fields = nullptr;
        int count = 0;
        bool anyInitializer = false;
        // Set once an object has been made with every name added checked:
        // later objects need no check, their names being the same.
        bool checked = false;
    };
    InstanceLayout* instanceLayout();
    // Whether the class is "LThread;" or derives from it (isSubclassOf),
    // kept while no class is added.
    bool derivesFromThread();

    // Thread::callMethod(this class, no instance, name).
    int callStatic(Thread* thread, const char* methodName);
    // A new instance of this class, initialised.
    Instance* newInstance();

    Class* getSuperclass() const { return superclass; }
    JavaMachine* getMachine() const { return machine; }
    ConstantPool* getPool() const { return pool; }
    ATree* getClassTree() const { return classTree; }
    FieldTable* getFields() const { return fields; }
    MethodTable* getMethods() const { return methods; }
    Block* getStatics() const { return statics; }

    // The id of the resource the class was loaded from (0 for arrays); the
    // native GameType.createNativeInstance stores its game type's id here.
    std::uint32_t resourceId = 0;

private:
    // The classes of this class's chain from the root down, into chain
    // (room for depth entries). Result: the count.
    int chainFromRoot(Class** chain, int depth);
    int depth();
    // Adds the statics declared by owner to this class's block and runs
    // their initialisers on thread.
    void initStatics(Class* owner, Thread* thread, bool checkRecursion);
    void initStaticChain(const char* threadName, bool checkRecursion);

    TreeTable* trees = nullptr;
    FieldTable* fields = nullptr;
    MethodTable* methods = nullptr;
    ATree* classTree = nullptr;
    const char* name = nullptr;
    Block* statics = nullptr;
    Class* superclass = nullptr;
    JavaMachine* machine;
    ConstantPool* pool = nullptr;
    Signature* makeSignature(MethodEntry* entry);
    TreeCode* compileTree(int number);
    InstanceLayout* layout = nullptr;
    unsigned threadGeneration = 0;
    bool threadKnown = false;
    bool threadDerived = false;
    // Compiled code by tree position; failed compilations are remembered.
    TreeCode** compiled = nullptr;
    bool* compileFailed = nullptr;
    int compiledCount = 0;

    // The last few methods calls found from this class, by method name and
    // the interned types of the arguments: the interpreter's call sites and
    // the native callers ask for the same few methods ("control", "drive",
    // ...) with the same arguments again and again. Method tables never
    // change once a class is built, but matches through assignment
    // conversion depend on which classes are loaded, so every kept result
    // holds the machine's class generation and is dropped when a class has
    // been added since.
    static constexpr int kMethodHitText = 32;
    struct MethodHit {
        char name[kMethodHitText];
        const char* types[kCallTypes];
        int count;
        unsigned generation;
        MethodRef method;
    };
    static constexpr int kMethodHits = 8;
    MethodHit methodHits[kMethodHits] = {};
    int nextMethodHit = 0;
};
