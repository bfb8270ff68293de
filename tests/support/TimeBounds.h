#pragma once

// The factor by which tests stretch their upper time bounds (never their
// lower ones): 1 in the normal build; in the sanitizer build, whose code runs
// several times slower beside the other tests of a parallel run, 3.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kTimeBoundStretch = 3.0;
#else
constexpr double kTimeBoundStretch = 1.0;
#endif
