// The natives of the script class Math: all static.
#include "bindings/bind_math.h"

#include "bindings/bind_natives.h"
#include "platform/sys_clock.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/JavaMachine.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

float bind_random_fraction(int draw) {
    int r = draw & 0x7fff;
    if (r == 32767) {
        r = 32766;
    }
    return static_cast<float>(r) * 0.00003051851f;
}

namespace {

// Seeds the standard generator from the clock. The milliseconds go through
// a 64-bit integer to their low 32 bits: an int conversion of the double
// would be undefined once the clock passes 2^31 ms.
std::intptr_t math_randomize(CallInfo*) {
    auto milliseconds = static_cast<std::int64_t>(sys_time_ms());
    std::srand(static_cast<unsigned>(static_cast<std::uint32_t>(milliseconds)));
    return 0;
}

float math_random(CallInfo*) {
    return bind_random_fraction(std::rand());
}

float math_sqrt(CallInfo* info) {
    float value = 0.0f;
    info->parseParameters(nullptr, &value);
    return std::sqrt(value);
}

} // namespace

void bind_math_natives(JavaMachine* machine) {
    machine->addNative("LMath;", "random", "()F", math_random);
    machine->addNative("LMath;", "sqrt", "(F)F", math_sqrt);
    machine->addNative("LMath;", "randomize", "()V", math_randomize);
}
