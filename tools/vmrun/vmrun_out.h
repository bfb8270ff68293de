#pragma once

class JavaMachine;

// The natives of the class Out, through which the test corpus's programs
// print: the static natives print(String), print(int) and printBits(float)
// ("0x%08x" of the float's bits) write their text and a line break to the
// "Script log" channel, and millis() answers the clock's milliseconds (cut to
// an int). Registered beside the system natives.
void vmrun_register_out_natives(JavaMachine* machine);
