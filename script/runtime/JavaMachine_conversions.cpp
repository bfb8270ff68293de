/*
 * Converts script values between int, float and reference types for operators, conditions,
 * assignments and string joining. The conversion methods meet in convert, which rewrites the Value
 * in place and returns 0 when no rule fits; most callers turn that into a fatal error.
 * isAssignable answers a related question from the descriptors alone and changes no value.
 */
#include "script/runtime/JavaMachine.h"

#include "platform/sys_text.h"
#include "script/runtime/Class.h"
#include "script/runtime/Value.h"
#include "script/runtime/Variable.h"
#include "script/runtime/vm_fatal.h"
#include "script/runtime/vm_numeric.h"
#include "script/runtime/vm_types.h"

#include <cmath>
#include <cstdint>

namespace {

bool is_reference(const char* type) {
    return type != nullptr && (type[0] == 'L' || type[0] == '[');
}

char first_of(const char* type) {
    return type != nullptr ? type[0] : 0;
}

} // namespace

// Rules are tried in order: same type, int to float, float to int, number to string, reference to
// reference. A refused conversion leaves the value as it was.
int JavaMachine::convert(Value* value, const char* target) {
    const char* type = value->getType();
    if (type == target) {
        return 1;
    }
    char from = first_of(type);
    char to = first_of(target);
    // Catches equal primitive types whose texts are separate copies, which the pointer comparison
    // above misses. The second character must be 0, so that only the one-letter descriptors match.
    if ((from == 'I' || from == 'F') && from == to && target[1] == 0 && type[1] == 0) {
        return 1;
    }
    if (to == 'F' && from == 'I') {
        value->setFloat(static_cast<float>(value->getInt()));
        value->setType(vm_types.floatType);
        return 1;
    }
    if (to == 'I' && from == 'F') {
        value->setInt(vm_float_to_int(value->getFloat()));
        value->setType(vm_types.intType);
        return 1;
    }
    // A number becomes a reference only where the target class passes the string test. An int 7
    // gives "7" and a float 2.5 gives "2.500".
    if (is_reference(target) && (from == 'I' || from == 'F')) {
        Class* targetClass = findClass(target);
        if (targetClass == nullptr || targetClass->isSubclassOf("LString;") == nullptr) {
            return 0;
        }
        // The longest text fits: the largest float has 39 digits before the point, which with
        // sign, point and three decimals makes 44 characters plus the terminator.
        char text[64];
        if (from == 'I') {
            sys_snprintf(text, static_cast<int>(sizeof(text)), "%d", value->getInt());
        } else {
            sys_snprintf(text, static_cast<int>(sizeof(text)), "%.3f",
                         static_cast<double>(value->getFloat()));
        }
        // Interning gives the value a lasting type pointer, which the pointer comparisons in this
        // file rely on.
        value->setType(internName(nullptr, target));
        value->setInstance(newString(text));
        return 1;
    }
    // The value keeps its own descriptor here instead of taking the target's, and no class
    // relation is tested.
    if (is_reference(target) && is_reference(type)) {
        return 1;
    }
    return 0;
}

// Brings two operands to a common type: an int beside a float becomes a float, whichever side it
// is on.
void JavaMachine::numericPromotion(Value* left, Value* right) {
    // For this kind the left type decides, so a float on the right of an int is converted to int
    // instead of the left being raised to float.
    if (left->kind() == 2) {
        convert(right, left->getType());
        return;
    }
    char r = first_of(right->getType());
    switch (first_of(left->getType())) {
    case 'F':
        if (r == 'I') {
            convert(right, vm_types.floatType);
        } else if (r != 'F') {
            vm_fatal("JavaMachine::numericPromotion: 2");
        }
        break;
    case 'I':
        if (r == 'F') {
            convert(left, vm_types.floatType);
        } else if (r != 'I') {
            vm_fatal("JavaMachine::numericPromotion: 1");
        }
        break;
    case 'L':
        if (r != 'L') {
            vm_fatal("JavaMachine::numericPromotion: 3");
        }
        break;
    default:
        break;
    }
}

// Leaves an int in the value: a reference gives 1, or 0 when it holds no instance, and a float
// goes through convert. The result is the argument itself, changed in place.
Value* JavaMachine::booleanConversion(Value* value) {
    if (value == nullptr) {
        vm_fatal("JavaMachine::booleanConversion: <null> pointer");
        return nullptr;
    }
    if (is_reference(value->getType())) {
        value->setInt(value->getInstance() != nullptr ? 1 : 0);
        value->setType(vm_types.intType);
        return value;
    }
    if (convert(value, vm_types.intType) == 0) {
        vm_fatal("JavaMachine::booleanConversion: typecast failed");
    }
    return value;
}

void JavaMachine::assignmentConversion(Variable* variable, Value* value) {
    if (variable == nullptr || value == nullptr) {
        vm_fatal("JavaMachine::assignmentConversion: <null> pointer");
        return;
    }
    if (variable->getType() == value->getType()) {
        return;
    }
    if (convert(value, variable->getType()) == 0) {
        vm_fatal("JavaMachine::assignmentConversion: typecast failed in file \"%s\" at line %d",
                 file != nullptr ? file : "", line);
    }
}

// Acts when exactly one side is a string and converts the other. With "a" and 5 the right value
// becomes the string "5"; two strings or two numbers stay as they are.
void JavaMachine::stringConversion(Value* left, Value* right) {
    bool leftString = sys_strcmp_case(left->getType(), "LString;", false) == 0;
    bool rightString = sys_strcmp_case(right->getType(), "LString;", false) == 0;
    if (leftString == rightString) {
        return;
    }
    Value* other = leftString ? right : left;
    if (convert(other, internName(nullptr, "LString;")) == 0) {
        vm_fatal("JavaMachine::stringConversion: typecast failed");
    }
}

// Tells whether an argument of one type can be passed to a parameter of another. Int and float
// pass both ways, as in convert, but between references the argument's class must descend from the
// parameter's.
bool JavaMachine::isAssignable(const char* argument, const char* parameter) {
    if (argument == parameter) {
        return true;
    }
    char from = first_of(argument);
    char to = first_of(parameter);
    if ((to == 'F' && from == 'I') || (to == 'I' && from == 'F')) {
        return true;
    }
    if (!is_reference(parameter)) {
        return false;
    }
    if (from == 'I' || from == 'F') {
        Class* parameterClass = findClass(parameter);
        return parameterClass != nullptr && parameterClass->isSubclassOf("LString;") != nullptr;
    }
    // "L;" is the type of null and fits every reference parameter. It has to be settled before the
    // class search below, which would treat it as an ordinary class name.
    if (sys_strcmp_case(argument, "L;", false) == 0) {
        return true;
    }
    if (!is_reference(argument)) {
        return false;
    }
    Class* argumentClass = findClass(argument);
    return argumentClass != nullptr && argumentClass->isSubclassOf(parameter) != nullptr;
}
