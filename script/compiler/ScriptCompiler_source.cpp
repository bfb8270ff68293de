/*
 * Compiles Java sources into class files, one at a time or for a whole folder tree. compileSource
 * derives the source path, the class path and the folder prefix from one base path, connects
 * scanner, pool and parser, and hands the parsed tree to compileHook. compileAll lists a folder,
 * calls itself for subfolders and compileSource for the .java files lying directly in a src
 * folder. The scanner's input, line and pool and the parser's root are state shared between
 * compilations, so one has to end before the next begins.
 */
#include "platform/T_Container.h"
#include "platform/sys_byteorder.h"
#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "script/compiler/ATree.h"
#include "script/compiler/CompilerText.h"
#include "script/compiler/Parser.h"
#include "script/compiler/Scanner.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/vm_fatal.h"

#include <cstdint>

namespace {

constexpr std::uint32_t kTagTufa = 0x41465554u; // "TUFA"
constexpr std::uint32_t kFormatVersion = 0x00010000u;

bool ends_with_ignoring_case(const char* text, const char* tail) {
    int length = sys_strlen(text);
    int tailLength = sys_strlen(tail);
    // The length test has to come first: with a longer tail the pointer would lie before the start
    // of text.
    return length >= tailLength && sys_strcmp_case(text + length - tailLength, tail, true) == 0;
}

// The position just after the last "\" or "/" of text, 0 when it has none.
int folder_length(const char* text) {
    // For "a\b/Car" the result is 4, so the first 4 characters are the folder including its
    // separator.
    int end = 0;
    for (int i = 0; text[i] != '\0'; ++i) {
        if (text[i] == '\\' || text[i] == '/') {
            end = i + 1;
        }
    }
    return end;
}

// Whether a class file begins with the words "TUFA", 4, 0x00010000.
bool class_header_right(const char* path) {
    int handle = sys_file_open_read(path);
    if (handle == 0) {
        return false;
    }
    std::uint8_t header[12];
    int got = sys_file_read(handle, header, sizeof(header));
    sys_file_close(handle);
    // The count is compared first, so a file shorter than 12 bytes is refused before the unfilled
    // part of header is read.
    return got == static_cast<int>(sizeof(header)) && sys_read_u32le(header) == kTagTufa &&
           sys_read_u32le(header + 4) == 4 && sys_read_u32le(header + 8) == kFormatVersion;
}

// Whether folder's last component is "src" (any case) below some parent.
bool is_source_folder(const char* folder) {
    // The shortest match has five characters, as in "a\src"; "\src" alone has no parent and is
    // refused.
    int length = sys_strlen(folder);
    if (length < 5 || !ends_with_ignoring_case(folder, "src")) {
        return false;
    }
    char separator = folder[length - 4];
    return separator == '\\' || separator == '/';
}

} // namespace

// Returns 1 when a usable class file exists at the end, 0 after a fatal error. The caller's buffer
// may be rewritten in place, which always fits because the base path is shorter than the source
// path.
int ScriptCompiler::compileSource(char* path) {
    // "X\src\Car.java" becomes the base path "X\Car" in the caller's text.
    const char* lastSlash = sys_strrchr(path, '\\');
    if (ends_with_ignoring_case(path, ".java") && lastSlash != nullptr) {
        int slash = static_cast<int>(lastSlash - path);
        int keep = slash >= 4 ? slash - 4 : 0; // the "\src" before the name
        CompilerText base;
        base.append(path, keep);
        base.appendChar('\\');
        // For "X\src\Car.java" slash is 5 and keep is 1; the name has 14 - 5 - 1 - 5 = 3
        // characters, which gives "X", "\" and "Car".
        base.append(path + slash + 1, sys_strlen(path) - slash - 1 - 5);
        if (!base.failed()) {
            sys_strcpy(path, base.text());
        }
    }

    int folder = folder_length(path);
    CompilerText classPath;
    classPath.append(path);
    classPath.append(".class");
    // A base path without a folder has its source in "src\" of the working
    // folder.
    CompilerText sourcePath;
    sourcePath.append(path, folder);
    sourcePath.append(folder > 0 ? "src" : "src\\");
    // With a folder the copy starts one character early to bring the separator along: "X\Car" has
    // folder 2 and yields "X\", "src", "\Car", ".java". Plain "Car" yields "src\", "Car", ".java".
    sourcePath.append(path + (folder > 0 ? folder - 1 : 0));
    sourcePath.append(".java");
    CompilerText prefix;
    prefix.append(path, folder);
    if (classPath.failed() || sourcePath.failed() || prefix.failed()) {
        vm_fatal("JavaMachine::compileSource: out of memory");
        return 0;
    }

    if (!sys_file_exists(sourcePath.text())) {
        // Without a source, an existing class file is accepted as it is, provided its header
        // matches.
        if (!sys_file_exists(classPath.text()) || !class_header_right(classPath.text())) {
            vm_fatal("JavaMachine::compileSource: recompilation needed of \"%s\" but source not "
                     "exists",
                     sourcePath.text());
            return 0;
        }
        return 1;
    }

    // The old class file has to go before parsing, because its existence is what the end of this
    // method takes as success.
    sys_file_delete(classPath.text());
    int handle = sys_file_open_read(sourcePath.text());
    if (handle == 0) {
        vm_fatal("JavaMachine::compileSource: file not found: \"%s\"", sourcePath.text());
        return 0;
    }
    auto* compilePool = new ConstantPool;
    if (compilePool == nullptr) {
        sys_file_close(handle);
        vm_fatal("JavaMachine::compileSource: out of memory");
        return 0;
    }
    vm_scanner_set_input(handle);
    vm_scanner_set_line(1);
    vm_scanner_set_pool(compilePool);
    // Discards a tree still held from an earlier parse, so that the root taken after yyparse
    // belongs to this source.
    delete vm_parser_take_root();
    yyparse();
    sys_file_close(handle);
    vm_scanner_set_pool(nullptr);
    // Read before compileHook runs, so the message below names the line the scanner had reached.
    int line = vm_scanner_line();
    if (ATree* root = vm_parser_take_root()) {
        // Tree and pool are handed over together and not touched here afterwards; the pool is
        // deleted here only when parsing left no tree.
        compileHook(root, compilePool, prefix.text());
    } else {
        delete compilePool;
    }
    if (sys_file_exists(classPath.text())) {
        return 1;
    }
    vm_fatal("JavaMachine::compileSource: Syntax error in \"%s\" at line %d", sourcePath.text(),
             line);
    return 0;
}

// Returns the number of source files tried in folder and below, whatever compileSource returned
// for them. A trailing backslash is cut off in the caller's text.
int ScriptCompiler::compileAll(char* folder) {
    int length = sys_strlen(folder);
    if (length > 0 && folder[length - 1] == '\\') {
        folder[length - 1] = '\0';
    }
    CompilerText pattern;
    pattern.append(folder);
    pattern.append("\\*.*");
    // The listing is read whole and closed before anything below is
    // searched, so folders nest deeper than the layer's open listings.
    T_Container names;
    char name[256];
    int isDirectory = 0;
    // A failed pattern gets a negative value too, so it skips the listing just as a failed open
    // does.
    int listing = pattern.failed() ? -2 : sys_dir_open(pattern.text(), name, &isDirectory);
    if (listing >= 0) {
        do {
            if (sys_strcmp_case(name, ".", false) == 0 || sys_strcmp_case(name, "..", false) == 0) {
                // In a do-while loop this jumps to the condition, so the next entry is still
                // fetched.
                continue;
            }
            CompilerText entry;
            // The first character records the kind of entry, which saves asking again once the
            // listing is closed; the path starts right behind it.
            entry.appendChar(isDirectory != 0 ? 'D' : 'F');
            entry.append(folder);
            entry.appendChar('\\');
            entry.append(name);
            if (char* text = entry.take()) {
                // A nonzero result means the list did not take the text, so it is freed here.
                if (names.push(text) != 0) {
                    sys_free(text);
                }
            }
        } while (sys_dir_next(listing, name, &isDirectory) == 0);
        sys_dir_close(listing);
    }
    bool sourceFolder = is_source_folder(folder);
    int count = 0;
    for (int i = 0; i < names.count(); ++i) {
        auto* entry = static_cast<char*>(names.get(i));
        char* path = entry + 1;
        if (entry[0] == 'D') {
            count += compileAll(path);
        } else if (sourceFolder) {
            const char* dot = sys_strrchr(path, '.');
            if (dot != nullptr && sys_strcmp_case(dot, ".java", true) == 0) {
                compileSource(path);
                ++count;
            }
        }
    }
    for (int i = 0; i < names.count(); ++i) {
        // compileSource may have shortened the path inside an entry, but the list still holds the
        // start of each allocation, which is what has to be freed.
        sys_free(names.get(i));
    }
    return count;
}
