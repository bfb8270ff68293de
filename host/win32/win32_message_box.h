#pragma once

// The modal error message box of the platform, with no owner window. The text
// always goes to standard error first, as "caption: text" and a line end; the
// box itself is shown only when a display is there (host_display_present), and
// then the call waits until the user closes it. Headless, it returns at once.
// Safe from any thread; a null caption or text counts as an empty one.
// Result: 1 when a box was shown, 0 when there is no display, -1 when showing failed.
int win32_message_box(const char* caption, const char* text);
