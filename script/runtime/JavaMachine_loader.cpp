/*
 * Finds script classes by name, loads them from resources on demand and builds Class objects from
 * their serialised chunks. A name goes through lookupClass, which returns a loaded class or uses
 * resolveImport and resolveName to get a resource id and records it in the asking class's pool.
 * getClass then takes the class from the loaded list or acquires that resource, whose data object
 * carries the class. addClass is the way in for raw chunk data, and its records are checked before
 * a Class is built from them. The building stack is shared by nested superclass loads to detect
 * inheritance cycles.
 */
#include "script/runtime/JavaMachine.h"

#include "platform/sys_text.h"
#include "resources/GameTypeData.h"
#include "resources/Resource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceRef.h"
#include "script/compiler/ATree.h"
#include "script/runtime/Class.h"
#include "script/runtime/ClassChunkReader.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/TreeTable.h"
#include "script/runtime/vm_fatal.h"
#include "script/runtime/vm_types.h"

namespace {

// Room of a class descriptor or dotted name the loader builds.
constexpr int kNameSize = 256;

// The descriptor of name: itself when it ends in ";" or starts with "[",
// else "L" + name + ";". Cut to the buffer.
void descriptor_of(const char* name, char* descriptor) {
    // "String" becomes "LString;", while "LString;" and "[I" are copied as they are. The length
    // test keeps an empty name from reading before its first character.
    int length = sys_strlen(name);
    if (name[0] == '[' || (length > 0 && name[length - 1] == ';')) {
        sys_strncpy(descriptor, name, kNameSize);
    } else {
        sys_snprintf(descriptor, kNameSize, "L%s;", name);
    }
}

// The descriptor without its first and last characters.
void simple_name_of(const char* descriptor, char* simple) {
    int length = sys_strlen(descriptor);
    simple[0] = 0;
    if (length >= 2) {
        // The size includes the terminator: "LString;" has 8 characters, so 7 leaves room for
        // "String" and its zero. Texts shorter than two characters give an empty name.
        sys_strncpy(simple, descriptor + 1, length - 1 < kNameSize ? length - 1 : kNameSize);
    }
}

// The components of a JT_PACKAGE_NAME or JT_CLASS_NAME joined with ".",
// leaving out the last skipLast of them. The texts come from pool.
void join_components(const ATree* name, ConstantPool* pool, int skipLast, char* joined) {
    joined[0] = 0;
    if (name == nullptr) {
        return;
    }
    // The components are counted first so that the second pass knows where to stop. With a, b, c
    // and skipLast 1 the total is 3, the loop runs for n 0 and 1, and the result is "a.b".
    int total = 0;
    for (ATree* part = name->firstChild(); part != nullptr; part = part->nextSibling()) {
        ++total;
    }
    int n = 0;
    for (ATree* part = name->firstChild(); part != nullptr && n < total - skipLast;
         part = part->nextSibling(), ++n) {
        const char* text = pool->getUtf8(part->getPayload());
        if (n > 0) {
            sys_strncat(joined, ".", kNameSize);
        }
        sys_strncat(joined, text != nullptr ? text : "", kNameSize);
    }
}

// The text of the last component, or null.
const char* last_component(const ATree* name, ConstantPool* pool) {
    const ATree* last = nullptr;
    for (ATree* part = name != nullptr ? name->firstChild() : nullptr; part != nullptr;
         part = part->nextSibling()) {
        last = part;
    }
    return last != nullptr ? pool->getUtf8(last->getPayload()) : nullptr;
}

bool is_utf8(ConstantPool* pool, int index) {
    const PoolEntry* entry = pool->getEntry(index);
    return entry != nullptr && entry->tag == CPN_UTF8;
}

// Checks both steps of the reference: the entry must be a class, and the index it holds must lead
// to a text.
bool is_class_entry(ConstantPool* pool, int index) {
    const PoolEntry* entry = pool->getEntry(index);
    return entry != nullptr && entry->tag == CPN_CLASS && is_utf8(pool, entry->a);
}

} // namespace

// Builds a Class from each class the chunk reader hands over and keeps the
// first.
class MachineClassSink : public ClassChunkSink {
public:
    explicit MachineClassSink(JavaMachine* owner) : machine(owner) {}
    // Takes over the chunk objects in either case: a refused class has all five deleted here, an
    // accepted one passes them to the new Class.
    void takeClass(const ClassChunks& chunks) override {
        if (!machine->checkClassRecords(chunks)) {
            delete chunks.classTree;
            delete chunks.pool;
            delete chunks.trees;
            delete chunks.fields;
            delete chunks.methods;
            return;
        }
        auto* built = new Class(machine, chunks.classTree, chunks.pool, chunks.trees, chunks.fields,
                                chunks.methods, chunks.thisIndex, chunks.superIndex);
        // Later classes in the same data are built too, but addClass hands back the first.
        if (first == nullptr) {
            first = built;
        }
    }

    JavaMachine* machine;
    Class* first = nullptr;
};

// Makes sure the class, superclass, field and method indices lead to entries of the right tag
// before a Class relies on them. A negative superIndex means there is no superclass and is
// accepted. The first damaged table ends the check, since both loops stop once damaged is set.
bool JavaMachine::checkClassRecords(const ClassChunks& chunks) {
    ConstantPool* pool = chunks.pool;
    const char* damaged = nullptr;
    if (!is_class_entry(pool, chunks.thisIndex) ||
        (chunks.superIndex >= 0 && !is_class_entry(pool, chunks.superIndex))) {
        damaged = "CLSS";
    }
    for (int i = 0; damaged == nullptr && chunks.fields != nullptr && i < chunks.fields->count();
         ++i) {
        const FieldEntry* field = chunks.fields->at(i);
        if (!is_utf8(pool, field->name) || !is_utf8(pool, field->descriptor)) {
            damaged = "FILD";
        }
    }
    for (int i = 0; damaged == nullptr && chunks.methods != nullptr && i < chunks.methods->count();
         ++i) {
        const MethodEntry* method = chunks.methods->at(i);
        if (!is_utf8(pool, method->name) || !is_utf8(pool, method->signature)) {
            damaged = "MTHD";
        }
    }
    if (damaged != nullptr) {
        vm_fatal("JavaMachine::addClass: damaged chunk %s", damaged);
        return false;
    }
    return true;
}

// Interns the basic type names before acquiring the system classes, so that vm_types is filled by
// the time any class is loaded.
void JavaMachine::bootstrap() {
    internName(&vm_types.intType, "I");
    internName(&vm_types.intTypeOther, "I");
    internName(&vm_types.floatType, "F");
    internName(&vm_types.nullType, "L;");
    internName(&vm_types.voidType, "V");
    static const std::uint32_t kSystemClasses[] = {43, 35, 37};
    for (std::uint32_t relative : kSystemClasses) {
        std::uint32_t id = res_engine.idInPackage("system.rpk", relative);
        if (id != 0) {
            ResourceRef handle;
            handle.set(id);
            // The handle is released at once because acquiring the resource is all that is wanted
            // here; the data it returns is not used.
            handle.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f);
            handle.release();
        }
    }
}

// Searches the loaded classes and does not load anything. Plain names and descriptors both work,
// since the name is brought to descriptor form first.
Class* JavaMachine::findClass(const char* name) {
    if (name == nullptr || classes == nullptr) {
        return nullptr;
    }
    char descriptor[kNameSize];
    descriptor_of(name, descriptor);
    for (T_ListNode* node = classes->first(); node != nullptr; node = node->next()) {
        auto* clazz = static_cast<Class*>(node);
        if (sys_strcmp_case(clazz->getName(), descriptor, false) == 0) {
            return clazz;
        }
    }
    return nullptr;
}

// Remembers a search result, including a failed one, until classGeneration changes. A null kept at
// generation 4 is returned without a search while the generation is 4, and looked up again at 5.
Class* JavaMachine::findKept(const char* name, KeptClass* kept) {
    if (!kept->known || kept->generation != classGeneration) {
        kept->clazz = findClass(name);
        kept->generation = classGeneration;
        kept->known = true;
    }
    return kept->clazz;
}

// Returns the class behind a pool's class entry, loading it if needed. The loaded list is tried
// first, so a class already present is used without touching its resource; failure is fatal and
// gives null.
Class* JavaMachine::getClass(ConstantPool* pool, int index) {
    if (pool == nullptr || index < 0) {
        vm_fatal("JavaMachine::loadclass: invalid input");
        return nullptr;
    }
    const char* descriptor = pool->getUtf8(pool->getClass(index));
    if (Class* loaded = findClass(descriptor)) {
        return loaded;
    }
    if (Class* loaded = loadClassResource(pool->resolveResRef(pool->getClass_ResRef(index)))) {
        return loaded;
    }
    vm_fatal("JavaMachine::getClass: class \"%s\" not found in file \"%s\" at line %d",
             descriptor != nullptr ? descriptor : "", file != nullptr ? file : "", line);
    return nullptr;
}

// Loads a superclass while keeping the descriptors of the classes under construction on a stack.
// If A extends B and B extends A, A is pushed while B loads; when B asks for A, it is not loaded
// yet but is found on the stack, and the cycle is reported instead of recursing without end.
Class* JavaMachine::getSuperclass(const char* descriptor, ConstantPool* pool, int index) {
    const char* parent =
        pool != nullptr && index >= 0 ? pool->getUtf8(pool->getClass(index)) : nullptr;
    // A parent that is already loaded cannot be waiting for this class, so the stack is searched
    // only for one that is not.
    if (parent != nullptr && findClass(parent) == nullptr) {
        // The class's own descriptor is not on the stack yet, so a class that extends itself has
        // to be caught by this comparison.
        bool cycle = descriptor != nullptr && sys_strcmp_case(parent, descriptor, false) == 0;
        for (int i = 0; !cycle && i < building.count(); ++i) {
            cycle = sys_strcmp_case(parent, static_cast<const char*>(building.get(i)), false) == 0;
        }
        if (cycle) {
            vm_fatal("JavaMachine::getClass: cyclic inheritance involving \"%s\"", parent);
            return nullptr;
        }
    }
    // The stack stores the pointer, not a copy, so descriptor must stay valid until the pop below.
    if (building.push(const_cast<char*>(descriptor)) != 0) {
        vm_fatal("JavaMachine::getClass: out of memory");
        return nullptr;
    }
    Class* found = getClass(pool, index);
    // Popped whether or not the class was found, so that a failed load leaves no entry behind to
    // look like a cycle later.
    building.pop();
    return found;
}

// Finds a class by the name used in a script. Loaded classes come first, then array types, then
// the asking class's pool, and last its imports.
Class* JavaMachine::lookupClass(Class* asking, const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    char descriptor[kNameSize];
    descriptor_of(name, descriptor);
    char simple[kNameSize];
    simple_name_of(descriptor, simple);
    if (Class* loaded = findClass(descriptor)) {
        return loaded;
    }
    // Array classes are made on the spot, as no resource is consulted for them. The name is
    // interned because descriptor is a local buffer.
    if (descriptor[0] == '[') {
        return new Class(this, internName(nullptr, descriptor));
    }
    if (asking == nullptr) {
        // No pool to record the class in: look it up from "system" "lang".
        if (Class* found = loadClassResource(resolveImport(nullptr, nullptr, simple))) {
            return found;
        }
        vm_fatal("JavaMachine::getClass: class \"%s\" not found in file \"%s\" at line %d",
                 descriptor, file != nullptr ? file : "", line);
        return nullptr;
    }
    ConstantPool* pool = asking->getPool();
    // An existing class entry is reused, so repeated lookups do not add the same class to the pool
    // again.
    int nameIndex = pool->findUtf8(descriptor);
    int classIndex = nameIndex >= 0 ? pool->findClass(nameIndex) : -1;
    if (classIndex >= 0) {
        return getClass(pool, classIndex);
    }
    // For "Timer" the imports are searched with "Timer", then "LTimer;" is added as text, the id
    // as a resource reference, and a class entry joins the two. getClass can then treat it like an
    // entry read from a file.
    std::uint32_t id = resolveImport(asking->getClassTree(), pool, simple);
    nameIndex = pool->addUtf8(descriptor);
    classIndex = pool->addClass(nameIndex, pool->addResRefForId(id));
    return getClass(pool, classIndex);
}

// Moves the cursor to the next sibling even when the node is no identifier or the class is not
// found, so a null result does not stop the caller's walk. A null cursor stays where it is.
Class* JavaMachine::classFromNameNode(Class* asking, ATree** cursor) {
    ATree* node = *cursor;
    if (node == nullptr) {
        return nullptr;
    }
    Class* found = nullptr;
    if (node->getType() == JT_IDENT && asking != nullptr) {
        found = lookupClass(asking, asking->getPool()->getUtf8(node->getPayload()));
    }
    *cursor = node->nextSibling();
    return found;
}

// An id of 0 means no resource. The class pointer is read while the handle is still held and
// outlives the release.
Class* JavaMachine::loadClassResource(std::uint32_t id) {
    if (id == 0) {
        return nullptr;
    }
    ResourceRef handle;
    handle.set(id);
    ResourceData* data = handle.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f);
    Class* loaded = nullptr;
    // Only a game type's data object carries a class.
    if (data != nullptr && handle.target() != nullptr && handle.target()->type == UC_TGAME) {
        loaded = static_cast<GameTypeData*>(data)->scriptClass;
    }
    handle.release();
    return loaded;
}

Class* JavaMachine::addClass(const std::uint8_t* data, int size) {
    if (data == nullptr) {
        vm_fatal("JavaMachine::addClass: last chunk is not TREE");
        return nullptr;
    }
    MachineClassSink sink(this);
    if (vm_read_class_chunks(data, size, sink) < 0) {
        return nullptr;
    }
    return sink.first;
}

// Turns a type name, plain or as a descriptor, into the resource id of its class, or 0. The "lang"
// path of "system" is tried first, so a class there wins over an imported one of the same name.
std::uint32_t JavaMachine::resolveImport(const ATree* classTree, ConstantPool* pool,
                                         const char* typeName) {
    char simple[kNameSize];
    int length = sys_strlen(typeName);
    if (length >= 2 && typeName[length - 1] == ';') {
        simple_name_of(typeName, simple);
    } else {
        sys_strncpy(simple, typeName, kNameSize);
    }
    std::uint32_t id = resolveName("system", "lang", simple);
    if (id != 0 || classTree == nullptr || pool == nullptr) {
        return id;
    }
    // The tree passed in may be the import list itself or a class tree that contains it.
    const ATree* imports =
        classTree->getType() == JT_IMPORTS ? classTree : classTree->findChild(JT_IMPORTS);
    // The first declaration that yields an id ends the loop, so the order of imports decides
    // between equal names.
    for (ATree* declaration = imports != nullptr ? imports->firstChild() : nullptr;
         declaration != nullptr && id == 0; declaration = declaration->nextSibling()) {
        const ATree* className = declaration->findChild(JT_CLASS_NAME);
        char path[kNameSize];
        if (declaration->getType() == JT_IMPORT) {
            // A single import is resolved only if its last component is the wanted name. For class
            // name "ui.Button" and wanted "Button" the path becomes "ui"; an import of everything
            // in "ui" uses the whole "ui" as path.
            const char* last = last_component(className, pool);
            if (last == nullptr || sys_strcmp_case(last, simple, false) != 0) {
                continue;
            }
            join_components(className, pool, 1, path);
        } else if (declaration->getType() == JT_IMPORT_ALL) {
            join_components(className, pool, 0, path);
        } else {
            continue;
        }
        const ATree* packageName = declaration->findChild(JT_PACKAGE_NAME);
        if (packageName == nullptr) {
            vm_fatal("This is not implemented yet:)");
            return 0;
        }
        char package[kNameSize];
        join_components(packageName, pool, 0, package);
        id = resolveName(package, path, simple);
    }
    return id;
}

// Registers the package file and then walks the resource tree by alias, one path component per
// level, ending with the class name.
std::uint32_t JavaMachine::resolveName(const char* package, const char* path,
                                       const char* simpleName) {
    char fileName[kNameSize];
    // The reduced size leaves room for the four characters of ".rpk", so the longest name still
    // fits the buffer with its terminator.
    sys_strncpy(fileName, package, kNameSize - 4);
    // Dots separate folders, so package "a.b" becomes "a\b.rpk".
    for (char* at = fileName; *at != 0; ++at) {
        if (*at == '.') {
            *at = '\\';
        }
    }
    sys_strncat(fileName, ".rpk", kNameSize);
    std::uint32_t index = res_engine.registerPackage(fileName);
    if (index == RES_NO_PACKAGE) {
        vm_fatal("JavaMachine::resolveName: package \"%s\"unknown", fileName);
        return 0;
    }
    // The package index occupies the bits above the low 16 of a resource id, hence the shift.
    if (res_engine.packageOf(index << 16) == nullptr) {
        vm_fatal("JavaMachine::resolveName: resource failure");
        return 0;
    }
    Resource* current = res_engine.getById(res_engine.idInPackage("system.rpk", 1), 0);
    char components[kNameSize];
    // Copied because the tokenizer cuts the text in place.
    sys_strncpy(components, path != nullptr ? path : "", kNameSize);
    char* cursor = nullptr;
    const char* step = sys_strtok(components, ".", &cursor);
    // With path "ui" and name "Button" the first round finds the child "ui", the tokens run out,
    // and the second round looks for "Button" and returns its id. A component without a match sets
    // current to null, and the next round returns 0.
    for (;;) {
        const char* wanted = step != nullptr ? step : simpleName;
        if (current == nullptr || wanted == nullptr) {
            return 0;
        }
        Resource* child = current->firstChild();
        // Children without an alias cannot be named by a script and are passed over.
        while (child != nullptr &&
               (child->alias == nullptr || sys_strcmp_case(child->alias, wanted, true) != 0)) {
            child = child->nextSibling();
        }
        current = child;
        if (step == nullptr) {
            return current != nullptr ? current->id : 0;
        }
        step = sys_strtok(nullptr, ".", &cursor);
    }
}
