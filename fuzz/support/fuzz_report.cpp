#include "fuzz/support/fuzz_report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

constexpr int kFirstNonFatalCode = 9999;

int fatalCount = 0;
char fatalText[512];

// With VARNOK_FUZZ_FATALS set, each fatal text not seen before in the process
// goes to standard error, to review which errors the inputs reach.
void show_if_new(const char* text) {
    static const bool show = std::getenv("VARNOK_FUZZ_FATALS") != nullptr;
    static std::set<std::string> seen;
    if (show && seen.insert(text).second) {
        std::fprintf(stderr, "fuzz: fatal \"%s\"\n", text);
    }
}

void record(int code, const char* text) {
    if (code >= kFirstNonFatalCode) {
        return;
    }
    if (fatalCount++ == 0) {
        std::snprintf(fatalText, sizeof(fatalText), "%s", text != nullptr ? text : "");
        show_if_new(fatalText);
    }
}

} // namespace

// The link redirects every call of ErrorLog::report and sys_report_error made
// outside platform/ErrorLog.cpp to these.
extern "C" void __wrap__ZN8ErrorLog6reportEiPKc(int code, const char* text) {
    record(code, text);
}

extern "C" void __wrap_sys_report_error(int code, const char* text) {
    record(code, text);
}

void fuzz_begin_input() {
    fatalCount = 0;
    fatalText[0] = 0;
    std::srand(1);
}

int fuzz_fatal_count() {
    return fatalCount;
}

const char* fuzz_fatal_text() {
    return fatalText;
}

void fuzz_expect_fatal(const char* const* prefixes) {
    if (fatalCount == 0) {
        return;
    }
    for (const char* const* prefix = prefixes; *prefix != nullptr; ++prefix) {
        if (std::strncmp(fatalText, *prefix, std::strlen(*prefix)) == 0) {
            return;
        }
    }
    std::fprintf(stderr, "fuzz: fatal report that is not the reader's own: \"%s\"\n", fatalText);
    std::abort();
}
