#include "tools/scriptpack/scriptpack_build.h"

#include "script/compiler/ScriptCompiler.h"
#include "tools/rpkwrite/PackageImage.h"
#include "tools/scriptpack/PackHost.h"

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

int fail(std::string* message, const std::string& text) {
    *message = text;
    return -1;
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
                     const std::string& packageName, const std::vector<std::string>& folders,
                     std::string* message) {
    std::uint32_t langId = scriptpack_lang_id(manifest);
    std::vector<PackHost::ClassEntry> classes;
    for (const ManifestEntry& entry : manifest.entries) {
        if (entry.type == kTypeTgame && entry.parent == langId && !script_line(entry).empty()) {
            classes.push_back({entry.name, entry.id});
        }
    }
    if (langId == 0 || classes.empty()) {
        return fail(message, "the manifest has no \"lang\" folder with class entries");
    }

    fs::path out = fs::absolute(outFolder);
    std::error_code failure;
    fs::create_directories(out / "lang" / "src", failure);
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

    fs::current_path(out, failure);
    if (failure) {
        return fail(message, "cannot enter " + out.string());
    }
    {
        PackHost host(classes);
        ScriptCompiler compiler(&host);
        host.setCompiler(&compiler);
        char lang[] = "lang";
        compiler.compileAll(lang);
    }

    for (ManifestEntry& entry : manifest.entries) {
        std::string classFile =
            entry.type == kTypeTgame && entry.parent == langId ? script_line(entry) : "";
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

    std::vector<std::uint8_t> image;
    std::string imageFault;
    if (rpk_package_image(manifest, &image, &imageFault) < 0) {
        return fail(message, imageFault);
    }
    fs::path package = out / (packageName + ".rpk");
    fs::path partial = package.string() + ".part";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
        if (!file) {
            return fail(message, "cannot write " + partial.string());
        }
    }
    fs::rename(partial, package, failure);
    return failure ? fail(message, "cannot write " + package.string()) : 0;
}
