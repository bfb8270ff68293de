// scriptpack MANIFEST OUTDIR [FOLDER...]: builds the system package of script
// classes. The manifest (the package writer's format) names the package and
// holds, under the TGAME folder "lang", one TGAME entry per class whose data
// is the line "script lang\Name.class". The sources of every FOLDER are
// copied to OUTDIR/lang/src/, compiled in OUTDIR (names resolve through the
// manifest's class entries, superclasses are compiled first when needed),
// and each class entry then carries the "KCLA" chunk of its class file in
// place of its line. Every other entry passes through unchanged. The package
// is OUTDIR/<manifest name>.rpk.

#include "script/compiler/ScriptCompiler.h"
#include "tools/rpkwrite/Manifest.h"
#include "tools/rpkwrite/PackageImage.h"
#include "tools/scriptpack/PackHost.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
    std::size_t end = text.find_first_of("\r\n", 7);
    return text.substr(7, end == std::string::npos ? std::string::npos : end - 7);
}

int fail(const std::string& message) {
    std::fprintf(stderr, "scriptpack: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: scriptpack MANIFEST OUTDIR [FOLDER...]\n");
        return 2;
    }
    fs::path manifestPath = fs::absolute(argv[1]);
    fs::path out = fs::absolute(argv[2]);
    Manifest manifest;
    ManifestError error;
    if (rpk_manifest_read(manifestPath.string(), &manifest, &error) < 0) {
        return fail(manifestPath.string() + ":" + std::to_string(error.line) + ": " +
                    error.message);
    }
    std::uint32_t langId = 0;
    for (const ManifestEntry& entry : manifest.entries) {
        if (entry.type == kTypeTgame && lower(entry.name) == "lang") {
            langId = entry.id;
        }
    }
    std::vector<PackHost::ClassEntry> classes;
    for (const ManifestEntry& entry : manifest.entries) {
        if (entry.type == kTypeTgame && entry.parent == langId && !script_line(entry).empty()) {
            classes.push_back({entry.name, entry.id});
        }
    }
    if (langId == 0 || classes.empty()) {
        return fail("the manifest has no \"lang\" folder with class entries");
    }

    std::error_code failure;
    fs::create_directories(out / "lang" / "src", failure);
    for (int i = 3; i < argc; ++i) {
        for (const fs::directory_entry& file : fs::directory_iterator(argv[i], failure)) {
            if (file.is_regular_file() && lower(file.path().extension().string()) == ".java") {
                fs::copy_file(file.path(), out / "lang" / "src" / file.path().filename(),
                              fs::copy_options::overwrite_existing, failure);
            }
        }
        if (failure) {
            return fail(std::string("cannot copy the sources of ") + argv[i]);
        }
    }

    fs::current_path(out, failure);
    if (failure) {
        return fail("cannot enter " + out.string());
    }
    PackHost host(classes);
    ScriptCompiler compiler(&host);
    host.setCompiler(&compiler);
    char folder[] = "lang";
    compiler.compileAll(folder);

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
            return fail("no class file " + classFile + " for entry " + entry.name);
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
    std::string message;
    if (rpk_package_image(manifest, &image, &message) < 0) {
        return fail(message);
    }
    fs::path package = out / (manifestPath.stem().string() + ".rpk");
    fs::path partial = package.string() + ".part";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
        if (!file) {
            return fail("cannot write " + partial.string());
        }
    }
    fs::rename(partial, package, failure);
    return failure ? fail("cannot write " + package.string()) : 0;
}
