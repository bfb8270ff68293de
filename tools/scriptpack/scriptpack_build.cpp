#include "tools/scriptpack/scriptpack_build.h"

#include "platform/sys_process.h"
#include "tools/rpkwrite/PackageImage.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

constexpr int kTypeTgame = 8;

std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// The class file a class entry's data names ("script lang\Name.class"), or
// empty for an entry that is no class entry.
std::string script_line(const ManifestEntry& entry) {
    std::string text(entry.data.begin(), entry.data.end());
    if (lower(text.substr(0, 7)) != "script ") {
        return "";
    }
    std::size_t end = text.find_first_of(std::string("\r\n\0", 3), 7);
    return text.substr(7, end == std::string::npos ? std::string::npos : end - 7);
}

// Any folder.
constexpr std::uint32_t kAnyFolder = 0xFFFFFFFF;

// The class file of entry when it is a class entry of the "lang" folder (of
// any folder for kAnyFolder).
std::string class_file_of(const ManifestEntry& entry, std::uint32_t langId) {
    bool inFolder = langId == kAnyFolder || entry.parent == langId;
    return entry.type == kTypeTgame && inFolder ? script_line(entry) : "";
}

int fail(std::string* message, const std::string& text) {
    *message = text;
    return SCRIPTPACK_FAULT;
}

// Writes the manifest's package to path through a partial file, so a failed
// build leaves no truncated package behind.
int write_package(const Manifest& manifest, const fs::path& path, std::string* message) {
    std::vector<std::uint8_t> image;
    std::string imageFault;
    if (rpk_package_image(manifest, &image, &imageFault) < 0) {
        return fail(message, imageFault);
    }
    fs::path partial = path.string() + ".part";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
        if (!file) {
            return fail(message, "cannot write " + partial.string());
        }
    }
    std::error_code failure;
    fs::rename(partial, path, failure);
    return failure ? fail(message, "cannot write " + path.string()) : 0;
}

// A fresh out/lang/src/ holding the sources of every folder: a source left
// from an earlier build would be compiled too.
int copy_sources(const fs::path& out, const std::vector<std::string>& folders,
                 std::string* message) {
    std::error_code failure;
    fs::remove_all(out / "lang", failure);
    fs::create_directories(out / "lang" / "src", failure);
    if (failure) {
        return fail(message, "cannot make " + (out / "lang" / "src").string());
    }
    for (const std::string& folder : folders) {
        for (const fs::directory_entry& file : fs::directory_iterator(folder, failure)) {
            if (file.is_regular_file() && lower(file.path().extension().string()) == ".java") {
                fs::copy_file(file.path(), out / "lang" / "src" / file.path().filename(),
                              fs::copy_options::overwrite_existing, failure);
            }
        }
        if (failure) {
            return fail(message, "cannot copy the sources of " + folder);
        }
    }
    return 0;
}

// Puts the "KCLA" chunk of its class file in place of each class entry's line.
int take_class_files(Manifest* manifest, std::uint32_t langId, std::string* message) {
    for (ManifestEntry& entry : manifest->entries) {
        std::string classFile = class_file_of(entry, langId);
        if (classFile.empty()) {
            continue;
        }
        for (char& c : classFile) {
            c = c == '\\' ? '/' : c;
        }
        std::ifstream in(classFile, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        if (bytes.empty()) {
            return fail(message, "no class file " + classFile + " for entry " + entry.name);
        }
        std::vector<std::uint8_t> chunk = {'K', 'C', 'L', 'A'};
        std::uint32_t size = static_cast<std::uint32_t>(bytes.size());
        for (int shift = 0; shift < 32; shift += 8) {
            chunk.push_back(static_cast<std::uint8_t>(size >> shift));
        }
        chunk.insert(chunk.end(), bytes.begin(), bytes.end());
        entry.data = std::move(chunk);
    }
    return 0;
}

// Step 2 of the build: the child's compile, then the class entries' chunks.
int compile_and_take(Manifest* manifest, std::uint32_t langId, const fs::path& out,
                     const std::string& program, std::string* message,
                     std::vector<ScriptpackPackage>* others) {
    int status = sys_process_run(program, {SCRIPTPACK_COMPILE_MODE, out.string()}, message);
    if (status < 0) {
        return SCRIPTPACK_FAULT;
    }
    if (status != 0) {
        *message = "the compile step ended with status " + std::to_string(status);
        return SCRIPTPACK_COMPILE_FAILED;
    }
    std::error_code failure;
    fs::current_path(out, failure);
    if (failure) {
        return fail(message, "cannot enter " + out.string());
    }
    if (take_class_files(manifest, langId, message) < 0) {
        return SCRIPTPACK_FAULT;
    }
    for (ScriptpackPackage& other : *others) {
        if (take_class_files(&other.manifest, kAnyFolder, message) < 0 ||
            write_package(other.manifest, out / other.fileName, message) < 0) {
            return SCRIPTPACK_FAULT;
        }
    }
    return write_package(*manifest, out / "system.rpk", message);
}

// The fault of a compile step that ended with a fatal error, from the text it
// left in out/"error.log", which goes with it (the package build leaves no
// log behind): "<source>:<line>: <text>" when the text names a source of
// lang/src/ and its line, the source named by the folder its copy came from
// (the last folder holding that name); the text alone otherwise.
std::string compile_fault(const fs::path& out, const std::vector<std::string>& folders) {
    fs::path log = out / "error.log";
    std::string text;
    {
        std::ifstream in(log, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code failure;
    fs::remove(log, failure);
    text = text.substr(0, text.find_first_of("\r\n"));
    if (!text.empty() && text[0] == '!') {
        text.erase(0, 1);
    }
    if (text.empty()) {
        return "the compile step ended with a fatal error";
    }
    static const std::string kSource = " in \"lang\\src\\";
    static const std::string kLine = "\" at line ";
    std::size_t at = text.find(kSource);
    std::size_t lineAt = at == std::string::npos ? at : text.find(kLine, at);
    if (lineAt == std::string::npos) {
        return text;
    }
    std::string name = text.substr(at + kSource.size(), lineAt - at - kSource.size());
    std::string source = name;
    for (const std::string& folder : folders) {
        if (fs::is_regular_file(fs::path(folder) / name, failure)) {
            source = (fs::path(folder) / name).string();
        }
    }
    int line = std::atoi(text.c_str() + lineAt + kLine.size());
    return source + ":" + std::to_string(line) + ": " + text.substr(0, at);
}

} // namespace

std::uint32_t scriptpack_lang_id(const Manifest& manifest) {
    for (const ManifestEntry& entry : manifest.entries) {
        if (entry.type == kTypeTgame && lower(entry.name) == "lang") {
            return entry.id;
        }
    }
    return 0;
}

int scriptpack_build(Manifest manifest, const std::string& outFolder,
                     const std::vector<std::string>& folders, const std::string& program,
                     std::string* message, std::vector<ScriptpackPackage> others) {
    std::uint32_t langId = scriptpack_lang_id(manifest);
    bool hasClasses = false;
    for (const ManifestEntry& entry : manifest.entries) {
        hasClasses = hasClasses || !class_file_of(entry, langId).empty();
    }
    if (langId == 0 || !hasClasses) {
        return fail(message, "the manifest has no \"lang\" folder with class entries");
    }

    fs::path out = fs::absolute(outFolder);
    fs::path package = out / "system.rpk";
    if (copy_sources(out, folders, message) < 0 || write_package(manifest, package, message) < 0) {
        return SCRIPTPACK_FAULT;
    }
    int result = compile_and_take(&manifest, langId, out, program, message, &others);
    if (result == SCRIPTPACK_COMPILE_FAILED) {
        *message = compile_fault(out, folders);
    }
    if (result < 0) {
        // A package of lines would pass for a built one.
        std::error_code failure;
        fs::remove(package, failure);
    }
    return result;
}
