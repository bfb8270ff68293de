/*
 * Receivers that do not override message answer 0 to every code.
 */
#include "traffic/MessageReceiver.h"

int MessageReceiver::message(int, void*) {
    return 0;
}
