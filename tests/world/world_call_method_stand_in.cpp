/*
 * Stands in for the engine's script call: it unpacks the tagged argument list into a ScriptCall,
 * logs it in script_calls and answers from the table there, so no script runs.
 */
#include "tests/world/world_call_method_stand_in.h"

#include "world/world_call_method.h"

#include <cstdarg>

ScriptCallRecorder script_calls;

int32_t world_call_method(GameInstanceData* data, const char* name, ...) {
    ScriptCall call;
    call.data = data;
    call.method = name;
    va_list list;
    va_start(list, name);
    // A tag outside the three known kinds is logged but takes no value from the list.
    for (int tag = va_arg(list, int); tag != WORLD_ARG_END; tag = va_arg(list, int)) {
        ScriptArgument argument;
        argument.tag = tag;
        if (tag == WORLD_ARG_INT) {
            argument.integer = va_arg(list, int32_t);
        } else if (tag == WORLD_ARG_FLOAT) {
            // Variadic floats arrive promoted to double.
            argument.real = static_cast<float>(va_arg(list, double));
        } else if (tag == WORLD_ARG_OBJECT) {
            argument.object = va_arg(list, Instance*);
        }
        call.arguments.push_back(argument);
    }
    va_end(list);
    script_calls.calls.push_back(call);
    // Calls without a table entry are logged too, and answer 0.
    if (call.method == "getInfo" && !call.arguments.empty()) {
        auto found = script_calls.answers.find({data, call.arguments[0].integer});
        return found != script_calls.answers.end() ? found->second : 0;
    }
    return 0;
}
