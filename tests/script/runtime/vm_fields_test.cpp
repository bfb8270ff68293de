/*
 * Exercises the native helpers that read and write script fields by name or position, and array
 * elements by index. The fixture builds one object with int, static and reference fields and one
 * with two floats, and each test goes through those. A helper checks the declared type of a field
 * before touching it and ends the program on a mismatch, so native code cannot misread a payload.
 */
#include "script/runtime/vm_fields.h"

#include "platform/sys_token.h"
#include "resources/ResourceRef.h"
#include "script/runtime/ValueOperators.h"
#include "tests/script/script_run.h"

namespace {

// The flag that marks a field as static in the class tables below.
const int kStatic = 0x08;

class FieldAccessTest : public RunTest {
public:
    void SetUp() override {
        // The base fixture comes first because loading classes and making instances need its
        // machine.
        RunTest::SetUp();
        CodeClass vector{"Vector3", "Object", {{0, "x", "F"}, {0, "y", "F"}}, {}};
        CodeClass subRef{"SubRef", "ResourceRef", {}, {}};
        CodeClass holder{"Holder",
                         "Object",
                         {{0, "count", "I"},
                          {kStatic, "shared", "I"},
                          {0, "ref", "LSubRef;"},
                          {0, "any", "LObject;"},
                          {0, "plain", "LResourceRef;"}},
                         {}};
        loadCode({vector, subRef, holder});
        object = machine->findClass("Holder")->newInstance();
        vector3 = machine->findClass("Vector3")->newInstance();
    }
    Instance* object = nullptr;
    Instance* vector3 = nullptr;
};

TEST_F(FieldAccessTest, IntsAndFloatsByNameAndPosition) {
    vm_set_float_field(vector3, "x", 2.5f);
    EXPECT_EQ(vm_get_float_field(vector3, "x"), 2.5f);
    vm_set_int_field(object, "count", 7);
    EXPECT_EQ(vm_get_int_field(object, "count"), 7);
    // Position 0 is count, the first field declared in Holder.
    EXPECT_EQ(vm_get_int_field_at(object, 0), 7);
    vm_set_int_field_at(object, 0, 8);
    EXPECT_EQ(vm_get_int_field(object, "count"), 8);
    // A static through one object is seen through every other.
    vm_set_int_field(object, "shared", 3);
    Instance* other = machine->findClass("Holder")->newInstance();
    EXPECT_EQ(vm_get_int_field(other, "shared"), 3);
}

// The declared type of the field decides, not the object it holds. ref is declared as SubRef, a
// subclass of ResourceRef, and is accepted; any holds the very same object but is declared as
// Object, so reading it as a ResourceRef is fatal.
TEST_F(FieldAccessTest, InstanceFieldsMustBeDeclaredWithTheClassOrASubclass) {
    Instance* ref = machine->findClass("SubRef")->newInstance();
    machine->operators()->assign(object->getVariable("ref"), refValue("LSubRef;", ref));
    machine->operators()->assign(object->getVariable("any"), refValue("LSubRef;", ref));
    EXPECT_EQ(vm_get_instance_field(object, "ref", "LResourceRef;"), ref);
    EXPECT_EQ(vm_get_resref_field(object, "plain"), nullptr); // holds null
    ResourceRef handle;
    // SubRef adds no fields of its own, so position 0 is the one inherited from ResourceRef. It
    // holds a token for the native handle, and vm_get_resref_field turns that token back into the
    // pointer.
    ref->getVariableAt(0)->setInt(sys_token_of(&handle, TOKEN_RESOURCE));
    EXPECT_EQ(vm_get_resref_field(object, "ref"), &handle);
    // The token is dropped while handle still exists, because handle is a local that dies with the
    // test.
    sys_token_drop(&handle);
    EXPECT_VM_FATAL(vm_get_instance_field(object, "any", "LResourceRef;"),
                    "!vm_get_instance_field: LHolder;/any is not a(n) 'LResourceRef;' field");
}

// A plain function pointer is enough here because the lambdas capture nothing; both fixture
// objects arrive as arguments.
struct FieldFault {
    const char* what;
    void (*action)(Instance* object, Instance* vector3);
    const char* message;
};

// Messages name the class and then the field, or the position when that was used. The positional
// helpers report under the name of the by-name ones, as in vm_get_int_field for position 9.
TEST_F(FieldAccessTest, WrongTypesAndMissingFieldsAreFatal) {
    static const FieldFault faults[] = {
        {"int read of a float", [](Instance*, Instance* v) { vm_get_int_field(v, "x"); },
         "!vm_get_int_field: LVector3;/x is not an integer field"},
        {"float write of an int", [](Instance* o, Instance*) { vm_set_float_field(o, "count", 1); },
         "!vm_set_float_field: LHolder;/count is not a float field"},
        {"missing by name", [](Instance* o, Instance*) { vm_get_float_field(o, "nope"); },
         "!vm_get_float_field: unknown field: LHolder;/nope"},
        {"missing by position", [](Instance* o, Instance*) { vm_get_int_field_at(o, 9); },
         "!vm_get_int_field: unknown field: LHolder;/9"},
        {"position of a float", [](Instance*, Instance* v) { vm_set_int_field_at(v, 0, 1); },
         "!vm_set_int_field: LVector3;/0 is not an integer field"},
    };
    for (const FieldFault& fault : faults) {
        SCOPED_TRACE(fault.what);
        EXPECT_VM_FATAL(fault.action(object, vector3), fault.message);
    }
}

// An int may be stored in an int or float array but not in an array of references, where it would
// later be taken for an object.
TEST_F(FieldAccessTest, ArrayElementsTakeIntsOnlyWhereNoReferenceCanBeForged) {
    Instance* ints = new Instance;
    ints->initialize(machine->lookupClass(nullptr, "[I"), 3);
    vm_set_array_int(ints, 2, 42);
    EXPECT_EQ(static_cast<int>(vm_get_array_element(ints, 2)), 42);
    Instance* floats = new Instance;
    floats->initialize(machine->lookupClass(nullptr, "[F"), 2);
    // The int is stored as raw bits, not converted: 0x40490fdb is the bit pattern of the float
    // 3.14159274.
    vm_set_array_int(floats, 1, 0x40490fdb);
    EXPECT_FLOAT_EQ(vm_get_array_float(floats, 1), 3.14159274f);
    Instance* objects = new Instance;
    objects->initialize(machine->lookupClass(nullptr, "[LObject;"), 2);
    EXPECT_VM_FATAL(vm_set_array_int(objects, 1, 1234),
                    "!vm_set_array_int: [LObject;/1 is not an integer element");
    // The length is 3, so 2 is the last valid index and 3 is already out of bounds.
    EXPECT_VM_FATAL(vm_get_array_element(ints, 3),
                    "!Instance::getArrayElement: index (3) out of bounds (3) for variable length");
}

} // namespace
