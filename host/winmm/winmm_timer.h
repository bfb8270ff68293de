#pragma once

#include <cstdint>

// The multimedia timer, in place of winmm's: periodic or one-shot callbacks
// on a thread of their own, timed on the steady clock. A periodic timer keeps
// to its schedule (the n-th call is due n periods after the start) and never
// runs its callback twice at once; a call that overruns only delays the next.
// Every function may be called from any thread.

constexpr unsigned WINMM_TIMERR_NOERROR = 0;
constexpr unsigned WINMM_TIMERR_NOCANDO = 97;

// Kinds of timer event (winmm_time_set_event's flags).
constexpr unsigned WINMM_TIME_ONESHOT = 0;
constexpr unsigned WINMM_TIME_PERIODIC = 1;

// The callback: the timer's id, a message word (always 0), the user value
// given at creation and two reserved words (0).
using WinmmTimerCallback = void (*)(unsigned id, unsigned message, std::uintptr_t user,
                                    std::uintptr_t reserved1, std::uintptr_t reserved2);

// Asks for a timer resolution of milliseconds and gives the request back. The
// steady clock serves every resolution, so both always answer
// WINMM_TIMERR_NOERROR.
unsigned winmm_time_begin_period(unsigned milliseconds);
unsigned winmm_time_end_period(unsigned milliseconds);

// Starts a timer event: callback(id, 0, user, 0, 0) delay milliseconds from
// now (at least 1) and, with WINMM_TIME_PERIODIC, every delay milliseconds
// after that until it is killed. The resolution is accepted and not needed.
// Result: the timer's id (never 0, never reused), or 0 for a null callback or
// when no thread can be had.
unsigned winmm_time_set_event(unsigned delay, unsigned resolution, WinmmTimerCallback callback,
                              std::uintptr_t user, unsigned flags);

// Ends the timer: no callback starts after this returns, and a callback
// under way on another thread is waited for (from inside its own callback the
// timer only stops). Result WINMM_TIMERR_NOERROR, or WINMM_TIMERR_NOCANDO for
// an id that is not a live timer (a one-shot that has fired counts as live
// until it is killed or its entry is reused).
unsigned winmm_time_kill_event(unsigned id);
