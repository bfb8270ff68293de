#pragma once

// The keyboard's scan codes: SDL's scan codes (the USB usage table) turned into
// the codes the keyboard state is indexed by (PC set 1, extended keys at
// 0x80 + n). Only the keys of the table have a code.

// The code of SDL scan code scancode, or -1 for a key that has none.
int dinput_key_code(int scancode);
