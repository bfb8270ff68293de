/*
 * Checks that the machine's native list and class package match fixed tables, so a native that is
 * dropped, reordered or renamed shows up as a failing row. The first test walks the native list in
 * step with kRegistered, comparing names and descriptors and seeing which of the two function
 * pointers is set. The second loads the package's classes by bare name, then checks ancestry and
 * the fields with their types. Both take their machine from the fixture. Position in the list
 * matters throughout: a row's index in the table is also the index at which its entry is looked
 * up.
 */
#include "tests/bindings/BindingsTest.h"

#include "script/runtime/Instance.h"
#include "script/runtime/NativeEntry.h"
#include "script/runtime/Signature.h"

#include <cstring>

namespace {

using RegistrationTest = BindingsTest;

// One expected registration. A method name can occur more than once in a class, as the three
// analyze rows do, so it takes all three strings to identify a native.
struct Row {
    // Class in descriptor form, with the leading L and closing semicolon, because it is compared
    // as is with the entry's className.
    const char* className;
    const char* method;
    // Argument types in parentheses, then the result type: "(IF)V" takes an int and a float and
    // returns nothing. The two "<init>" rows have nothing after the parenthesis.
    const char* descriptor;
};

// The system natives in registration order, class by class. Later classes
// join this table where their registrations go.
const Row kRegistered[] = {
    {"LSystem;", "exit", "()V"},
    {"LSystem;", "log", "(LString;)V"},
    {"LSystem;", "gc", "()I"},
    {"LSystem;", "runFinalization", "()I"},
    {"LSystem;", "analyze", "(LObject;)V"},
    {"LSystem;", "analyze", "(I)V"},
    {"LSystem;", "analyze", "(F)V"},
    {"LSystem;", "arraycopy", "(LObject;ILObject;II)V"},
    {"LSystem;", "currentTime", "()F"},
    {"LSystem;", "simTime", "()F"},
    {"LSystem;", "timeWarp", "(F)F"},
    {"LSystem;", "openLib", "(LString;)I"},
    {"LSystem;", "forceRendering", "()V"},
    {"LSystem;", "printScreen", "(LString;)V"},
    {"LSystem;", "numDisplayModes", "()I"},
    {"LSystem;", "currDisplayMode", "()I"},
    {"LSystem;", "displayModeName", "(I)LString;"},
    {"LSystem;", "setVideoOptions", "(IFIFI)V"},
    {"LSystem;", "compileAll", "(LString;)I"},
    {"LSystem;", "buildNumber", "()I"},
    {"LSystem;", "enableTurbo", "()V"},
    {"LSystem;", "disableTurbo", "()V"},
    {"LSystem;", "netHost", "()I"},
    {"LSystem;", "netJoin", "()I"},
    {"LSystem;", "netLeave", "()I"},
    {"LThread;", "start", "()V"},
    {"LThread;", "stop", "()V"},
    {"LThread;", "isActive", "()I"},
    {"LThread;", "getPriority", "()I"},
    {"LThread;", "setPriority", "(I)V"},
    {"LThread;", "sleep", "(F)V"},
    {"LObject;", "wait", "()V"},
    {"LObject;", "notify", "()V"},
    {"LObject;", "notifyAll", "()V"},
    {"LObject;", "toString", "()LString;"},
    {"LObject;", "disableGC", "()V"},
    {"LObject;", "enableGC", "()V"},
    {"LMath;", "random", "()F"},
    {"LMath;", "sqrt", "(F)F"},
    {"LMath;", "randomize", "()V"},
    {"LInput;", "getAxis", "(II)F"},
    {"LInput;", "getDeviceName", "(I)LString;"},
    {"LInput;", "mapAxis", "(LGameRef;IIIFFFF)V"},
    {"LInput;", "setAxisSmooth", "(LGameRef;IFFFF)V"},
    {"LInput;", "activeAxis", "(I)I"},
    {"LInput;", "axisName", "(II)LString;"},
    {"LInput;", "lastKey", "()I"},
    {"LInput;", "createHotkey", "(IILHotkey;LGameRef;LOsd;)I"},
    {"LInput;", "deleteHotkey", "(I)V"},
    {"LInput;", "checkHotkeys", "(LGameRef;LOsd;)V"},
    {"LInput;", "flushHotkeys", "()V"},
    {"LResourceRef;", "deleteNative", "()V"},
    {"LResourceRef;", "newNative", "()V"},
    {"LResourceRef;", "set", "(I)V"},
    {"LResourceRef;", "set", "(LResourceRef;)V"},
    {"LResourceRef;", "load", "()V"},
    {"LResourceRef;", "unload", "()V"},
    {"LResourceRef;", "destroy", "()V"},
    {"LResourceRef;", "id", "()I"},
    {"LResourceRef;", "getParentID", "()I"},
    {"LResourceRef;", "getFirstChild", "()LResourceRef;"},
    {"LResourceRef;", "getNextChild", "()LResourceRef;"},
    {"LResourceRef;", "makeTexture", "(LResourceRef;LString;)V"},
    {"LResourceRef;", "cache", "()V"},
    {"LGameRef;", "create", "(LGameRef;ILString;LString;)LGameType;"},
    {"LGameRef;", "setWater", "(FFF)V"},
    {"LGameRef;", "getFlags", "()I"},
    {"LGameRef;", "setFlags", "(I)V"},
    {"LGameRef;", "clearFlags", "(I)V"},
    {"LGameRef;", "getPos", "()LVector3;"},
    {"LGameRef;", "getOri", "()LYpr;"},
    {"LGameRef;", "getVel", "()LVector3;"},
    {"LGameRef;", "getInfo", "(II)I"},
    {"LGameRef;", "queueEvent", "(LResourceRef;ILString;)V"},
    {"LGameRef;", "setParent", "(LResourceRef;)V"},
    {"LGameRef;", "setPos", "(LVector3;)V"},
    {"LGameRef;", "setMatrix", "(LVector3;LYpr;)V"},
    {"LGameRef;", "isScripted", "()I"},
    {"LGameRef;", "getScriptInstance", "()LObject;"},
    {"LGameRef;", "setActiveCollision", "()V"},
    {"LRenderRef;", "create", "(LResourceRef;ILString;)V"},
    {"LRenderRef;", "getBoneId", "(LString;)I"},
    {"LRenderRef;", "setMatrix", "(ILResourceRef;LVector3;LYpr;)V"},
    {"LRenderRef;", "setMatrix", "(LVector3;LYpr;)V"},
    {"LRenderRef;", "makeTexture", "(LResourceRef;LString;)V"},
    {"LRenderRef;", "changeTexture", "(LResourceRef;LResourceRef;)V"},
    {"LRenderRef;", "duplicate", "(LRenderRef;)V"},
    {"LRenderRef;", "setColor", "(I)V"},
    {"LRenderRef;", "addAnimation", "(LResourceRef;FF)I"},
    {"LCamera;", "create", "(LResourceRef;LViewport;IFFFFFI)V"},
    {"LCamera;", "destroy", "()V"},
    {"LCamera;", "getLoadDetail", "()F"},
    {"LSfxRef;", "play", "()V"},
    {"LSfxRef;", "play", "(FFI)I"},
    {"LSfxRef;", "stop", "(I)V"},
    {"LViewport;", "create", "(IFFFF)V"},
    {"LViewport;", "destroy", "()V"},
    {"LViewport;", "activate", "(I)V"},
    {"LViewport;", "deactivate", "()V"},
    {"LViewport;", "getAspect", "()F"},
    {"LViewport;", "getWidth", "()F"},
    {"LViewport;", "getHeight", "()F"},
    {"LViewport;", "unproject", "(LVector3;)LVector3;"},
    {"LGameType;", "remNotification", "(LGameRef;I)V"},
    {"LGameType;", "addNotification", "(LGameRef;IILString;)V"},
    {"LGameType;", "addNotification", "(LGameRef;IILString;LString;)V"},
    {"LGameType;", "addTimer", "(FI)V"},
    {"LGameType;", "removeAllTimers", "()V"},
    {"LGameType;", "setEventMask", "(I)V"},
    {"LGameType;", "clearEventMask", "(I)V"},
    {"LGameType;", "registerCallback", "(I)V"},
    {"LGameType;", "unregisterCallback", "(I)V"},
    {"LGameType;", "createNativeInstance", "(LResourceRef;ILString;LString;)V"},
    {"LText;", "create", "(ILResourceRef;FF)V"},
    {"LText;", "changeColor", "(I)V"},
    {"LText;", "changeAlign", "(I)V"},
    {"LText;", "update", "()V"},
    {"LText;", "getWidthPixels", "(LString;LResourceRef;)F"},
    {"LInteger;", "toString", "(I)LString;"},
    {"LInteger;", "toHexString", "(I)LString;"},
    {"LString;", "finalize", "()V"},
    {"LString;", "token", "(ILString;)LString;"},
    {"LString;", "intValue", "()I"},
    {"LString;", "floatValue", "()F"},
    {"LString;", "append", "(I)LString;"},
    {"LString;", "length", "()I"},
    {"LVector3;", "rotate", "(LYpr;)V"},
    {"LVector3;", "length", "()F"},
    {"LVector3;", "normalize", "()V"},
    {"LVector3;", "rotate", "(LVector3;F)V"},
    {"LVector3;", "<init>", "(LYpr;)"},
    {"LYpr;", "<init>", "(LVector3;)"},
    {"LSound;", "changeMusicSet", "(I)V"},
    {"LSound;", "nextTrack", "()V"},
    {"LSound;", "prevTrack", "()V"},
    {"LSound;", "setVolume", "(IF)V"},
    {"LSound;", "getVolume", "(I)F"},
    {"LMouseCursor;", "getPickedPos", "()LVector3;"},
    {"LMouseCursor;", "getPos", "()LVector3;"},
};

// The position of the class's first row of the method in the table.
int position_of(const char* className, const char* method) {
    // The count follows from the table's size, so a new row needs no other number changed here.
    const int count = static_cast<int>(sizeof(kRegistered) / sizeof(kRegistered[0]));
    for (int i = 0; i < count; ++i) {
        // Both names must match exactly. The descriptor is not looked at, so for an overloaded
        // method the first overload wins: "LSystem;" with "analyze" gives 4, though rows 5 and 6
        // match too.
        if (std::strcmp(kRegistered[i].className, className) == 0 &&
            std::strcmp(kRegistered[i].method, method) == 0) {
            return i;
        }
    }
    // No such row. entry_at does not treat -1 as missing: its loop would not run and it would
    // return the head of the list, so callers must pass names that are in the table.
    return -1;
}

// Walks the native list from its head on each call, position 0 being the first entry. A position
// past the end yields null, because the loop stops as soon as the nodes run out; callers check for
// that where the list may be too short. The cast relies on the nodes of this list being
// NativeEntry objects.
NativeEntry* entry_at(JavaMachine* machine, int position) {
    T_ListNode* node = machine->nativeList()->first();
    for (int i = 0; i < position && node != nullptr; ++i) {
        node = node->next();
    }
    return static_cast<NativeEntry*>(node);
}

// Each registration has code of its own, a float function exactly for "F"
// results, except the int and float analyze and the two makeTexture, which
// share one each.
TEST_F(RegistrationTest, TheSystemNativesAreRegisteredClassByClassInTheirOrder) {
    const int count = static_cast<int>(sizeof(kRegistered) / sizeof(kRegistered[0]));
    for (int i = 0; i < count; ++i) {
        const Row& row = kRegistered[i];
        // Names the row in a failure message. One entry missing from the list shifts those after
        // it, so the lowest index reported is the place to look first.
        SCOPED_TRACE(testing::Message()
                     << i << " " << row.className << row.method << row.descriptor);
        NativeEntry* entry = entry_at(machine, i);
        // The entry is dereferenced next, so a list that is too short has to end the test here
        // instead of carrying on.
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->className, row.className);
        EXPECT_STREQ(entry->methodName, row.method);
        EXPECT_STREQ(entry->signature->getDescriptor(), row.descriptor);
        // The result type is what follows the closing parenthesis, so float arguments do not
        // count: "(F)V" leaves ")V" and is no float function, while "(F)F" leaves ")F" and is one.
        // The constructors leave just ")" and fall on the ordinary side. A row without a
        // parenthesis would hand strcmp a null pointer.
        const char* close = std::strchr(row.descriptor, ')');
        const bool floatResult = std::strcmp(close, ")F") == 0;
        EXPECT_EQ(entry->floatFunction != nullptr, floatResult);
        // Together with the line before, this demands that exactly one of the two pointers is set,
        // and that it is the one the result type calls for.
        EXPECT_EQ(entry->function != nullptr, !floatResult);
    }
    // What follows is vmrun's own natives.
    NativeEntry* after = entry_at(machine, count);
    ASSERT_NE(after, nullptr);
    EXPECT_STREQ(after->className, "LOut;");

    // Positions 4, 5 and 6 are analyze for an object, an int and a float. They are written as
    // numbers because position_of finds only the first of the three. A row inserted above them in
    // the table means these numbers must move as well.
    EXPECT_EQ(entry_at(machine, 5)->function, entry_at(machine, 6)->function);
    EXPECT_NE(entry_at(machine, 4)->function, entry_at(machine, 5)->function);
    // ResourceRef and RenderRef make textures with one function.
    EXPECT_EQ(entry_at(machine, position_of("LResourceRef;", "makeTexture"))->function,
              entry_at(machine, position_of("LRenderRef;", "makeTexture"))->function);
}

// Every system class of the demo's package loads by name.
TEST_F(RegistrationTest, EverySystemClassLoadsFromThePackage) {
    // Bare names, without the L and semicolon used in the registration table. The two tables
    // further down use names from this list.
    static const char* const kClasses[] = {
        "Object",   "Native",    "String",   "Thread",  "System",  "ResourceRef", "GameRef",
        "GameType", "World",     "Math",     "Integer", "Vector3", "Ypr",         "Input",
        "Hotkey",   "Osd",       "Game",     "Garage",  "Sound",   "RenderRef",   "PhysicsRef",
        "Camera",   "SfxRef",    "Viewport", "Vehicle", "Text",    "MouseCursor", "File",
        "FindFile", "Navigator", "Vector",   "Marker",  "Part",
    };
    for (const char* name : kClasses) {
        SCOPED_TRACE(name);
        Class* clazz = machine->lookupClass(nullptr, name);
        // The later loops use the result of findClass without a null check, so a class that does
        // not load has to stop the test here.
        ASSERT_NE(clazz, nullptr);
        // The lookup takes the bare name but the class reports the descriptor form: "Ypr" must
        // come back as "LYpr;". Building strings makes this compare the text and not the pointers.
        EXPECT_EQ(std::string(clazz->getName()), std::string("L") + name + ";");
    }
    // Handles and the classes that hold them.
    static const struct {
        const char* name;
        // Ancestors are given in descriptor form, unlike the bare class name beside them.
        const char* ancestor;
    } kDerived[] = {
        {"Vector3", "LObject;"},        {"Ypr", "LObject;"},
        {"RenderRef", "LResourceRef;"}, {"PhysicsRef", "LResourceRef;"},
        {"Camera", "LResourceRef;"},    {"SfxRef", "LResourceRef;"},
        {"Viewport", "LResourceRef;"},  {"Vehicle", "LGameRef;"},
        {"File", "LNative;"},           {"Part", "LGameRef;"},
    };
    for (const auto& row : kDerived) {
        SCOPED_TRACE(row.name);
        // isSubclassOf answers with a pointer, and anything but null means that the ancestor was
        // found.
        EXPECT_NE(machine->findClass(row.name)->isSubclassOf(row.ancestor), nullptr);
    }
    // The fields natives read by name, with their types.
    static const struct {
        const char* name;
        const char* field;
        const char* type;
    } kFields[] = {
        {"Vector3", "x", "F"},
        {"Vector3", "y", "F"},
        {"Vector3", "z", "F"},
        {"Ypr", "y", "F"},
        {"Ypr", "p", "F"},
        {"Ypr", "r", "F"},
        {"Text", "renderinst", "LRenderRef;"},
        {"Text", "text", "LString;"},
        {"MouseCursor", "cursor", "LGameRef;"},
        {"File", "ptr", "I"},
        {"File", "name", "LString;"},
        {"FindFile", "handle", "I"},
        {"FindFile", "flags", "I"},
        {"Navigator", "cam", "LRenderRef;"},
        {"Navigator", "vp", "LViewport;"},
        {"Navigator", "offsetX", "F"},
        {"Navigator", "offsetZ", "F"},
        {"Navigator", "dynamarker", "LVector;"},
        {"Navigator", "marker", "LVector;"},
        {"Vector", "elementData", "[LObject;"},
        {"Vector", "elementCount", "I"},
        {"Marker", "symbol", "LRenderRef;"},
        {"Marker", "mover", "LGameRef;"},
        {"Marker", "pos", "LVector3;"},
    };
    for (const auto& row : kFields) {
        SCOPED_TRACE(testing::Message() << row.name << "/" << row.field);
        // Fields are looked up on an object, not on the class, so each row makes an instance of
        // its own, even when several rows name the same class.
        Instance* object = machine->findClass(row.name)->newInstance();
        Variable* field = object->getVariable(row.field);
        // A renamed field ends the test at this row, since its type is read next; a field with the
        // wrong type is reported and the loop goes on.
        ASSERT_NE(field, nullptr);
        EXPECT_STREQ(field->getType(), row.type);
    }
}

} // namespace
