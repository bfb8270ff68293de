#pragma once

// The message pump of the game thread, run by the main loop at the end of every
// frame. It takes every waiting message: a quit message ends the pump at once
// with result 1 (the quit message is not dispatched, and messages behind it stay
// queued); every other message is translated (typed keys give character
// messages) and dispatched to the window handler. Result 0 when the queue ran
// empty. Game thread only.
int sys_pump_messages();
