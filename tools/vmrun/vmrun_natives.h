#pragma once

class JavaMachine;

// The natives vmrun's programs use, until the game registers the system
// natives itself: System.log and String.finalize as the game has them, and
// the class Out of the test corpus, whose static natives print(String),
// print(int) and printBits(float) ("0x%08x" of the float's bits) write their
// text and a line break to the "Script log" channel and millis() answers the
// clock's milliseconds (cut to an int).
void vmrun_register_natives(JavaMachine* machine);
