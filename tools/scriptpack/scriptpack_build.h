#pragma once

#include "tools/rpkwrite/Manifest.h"

#include <string>
#include <vector>

// The package build of script classes. The manifest (the package writer's
// format) holds, under the TGAME folder "lang", one TGAME entry per class
// whose data is the line "script lang\Name.class". The ".java" sources of
// every folder are copied to out/lang/src/ and compiled with out as the
// working folder, which it stays afterwards (names resolve through the
// manifest's class entries, superclasses are compiled first when needed);
// each class entry then carries the "KCLA" chunk of its class file in place
// of its line, every other entry passes through unchanged, and the package
// is written to out/<packageName>.rpk. A compile error is the compiler's
// fatal error. Result: 0, or -1 with the fault in message.
int scriptpack_build(Manifest manifest, const std::string& out, const std::string& packageName,
                     const std::vector<std::string>& folders, std::string* message);

// The id of the manifest's TGAME entry "lang" (any case), 0 without one.
std::uint32_t scriptpack_lang_id(const Manifest& manifest);
