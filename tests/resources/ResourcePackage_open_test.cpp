#include "resources/ResourcePackage.h"

#include "platform/Bound.h"
#include "platform/sys_file.h"
#include "resources/InstanceResource.h"
#include "resources/res_types.h"
#include "tests/resources/PackageFixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace {

// One entry line of the dumper's listing, in its fields.
struct ListedEntry {
    uint32_t parent = 0;
    uint32_t id = 0;
    std::string type;
    uint32_t flags = 0;
    uint32_t dataOffset = 0;
    uint32_t dataLength = 0;
    std::string alias; // "none" or the quoted text
    std::vector<float> bounds;
};

std::string field(const std::string& line, const std::string& key) {
    size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) {
        return "";
    }
    at += key.size() + 2;
    if (line[at] == '"') {
        return line.substr(at, line.find('"', at + 1) - at + 1);
    }
    return line.substr(at, line.find(' ', at) - at);
}

struct Listing {
    std::vector<std::string> dependencies; // names by dependency number - 1
    std::vector<ListedEntry> entries;
};

Listing parse_listing(const std::string& text) {
    Listing listing;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("dependency ", 0) == 0) {
            std::string name = field(line, "name");
            listing.dependencies.push_back(name.substr(1, name.size() - 2));
        } else if (line.rfind("entry ", 0) == 0) {
            ListedEntry entry;
            entry.parent =
                static_cast<uint32_t>(std::strtoul(field(line, "parent").c_str(), 0, 16));
            entry.id = static_cast<uint32_t>(std::strtoul(field(line, "id").c_str(), 0, 16));
            entry.type = field(line, "type");
            entry.flags = static_cast<uint32_t>(std::strtoul(field(line, "flags").c_str(), 0, 16));
            std::string data = field(line, "data");
            entry.dataOffset = static_cast<uint32_t>(std::strtoul(data.c_str(), 0, 16));
            entry.dataLength =
                static_cast<uint32_t>(std::strtoul(data.c_str() + data.find(',') + 1, 0, 10));
            entry.alias = field(line, "alias");
            std::istringstream bounds(field(line, "bounds"));
            for (std::string value; std::getline(bounds, value, ',');) {
                entry.bounds.push_back(std::strtof(value.c_str(), nullptr));
            }
            listing.entries.push_back(entry);
        }
    }
    return listing;
}

// A record as the listing names it: id, type, flags, data block, alias, parent
// and bounds, with ids in the engine's numbering.
std::string describe(uint32_t id, const std::string& type, uint32_t flags, uint32_t offset,
                     uint32_t length, const std::string& alias, uint32_t parent,
                     const std::vector<float>& bounds) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "id=0x%08x type=%s flags=0x%02x data=0x%08x,%u alias=%s "
                  "parent=0x%08x",
                  id, type.c_str(), flags, offset, length, alias.c_str(), parent);
    std::string line = text;
    if (!bounds.empty()) {
        line += " bounds=";
        for (size_t i = 0; i < bounds.size(); ++i) {
            std::snprintf(text, sizeof text, "%s%.9g", i == 0 ? "" : ",", bounds[i]);
            line += text;
        }
    }
    return line;
}

std::string describe_record(const Resource* record) {
    std::vector<float> bounds;
    if ((record->flags & RIF_INSTANCE) != 0) {
        const Bound& b = static_cast<const InstanceResource*>(record)->bound;
        EXPECT_EQ(b.mode, BOUND_AABB) << std::hex << record->id;
        bounds = {b.center.x, b.center.y, b.center.z, b.extent.x, b.extent.y, b.extent.z};
    }
    std::string alias =
        record->alias != nullptr ? "\"" + std::string(record->alias) + "\"" : "none";
    uint32_t parent = record->parentRecord() != nullptr ? record->parentRecord()->id : 0;
    return describe(record->id, res_type_name(record->type), record->flags & 0xFFu,
                    static_cast<uint32_t>(record->dataOffset), record->dataLength, alias, parent,
                    bounds);
}

// Records whose parent names a record the lookup under their type does not
// find (one that does not exist, or a TGAME above a MESH) sit under the root.
struct RootedRow {
    const char* package;
    uint32_t id; // package-relative
};
const RootedRow kRooted[] = {{"system.rpk", 0x12}, {"system.rpk", 0x16}};

} // namespace

// The engine's records of each test package equal the dumper's listing of the
// file: ids translated, the alias kept for TGAME only, the bound of each
// instance entry, every record under its translated parent and not loaded.
TEST_F(PackageFileTest, RecordsMatchTheDumpersListing) {
    for (const char* name : {"system.rpk", "shared.rpk", "extra.rpk", "frontend.rpk"}) {
        CommandOutput dump = rpkdump(name);
        ASSERT_EQ(dump.status, 0) << name;
        Listing listing = parse_listing(dump.text);
        ResourcePackage* package = registered(name);
        ASSERT_NE(package, nullptr) << name;
        ASSERT_EQ(package->open(), 2u) << name;

        // Ids translated as the file says, with the engine's package indexes.
        uint32_t own = package->engineIndex;
        std::vector<uint32_t> indexes;
        for (const std::string& dependency : listing.dependencies) {
            indexes.push_back(res_engine.registerPackage(dependency.c_str()));
        }
        auto translate = [&](uint32_t relative) -> uint32_t {
            uint32_t h = relative >> 16;
            uint32_t low = relative & 0xFFFFu;
            if (low == 0) {
                return 0;
            }
            uint32_t index = h == 0 ? own : indexes.at(h - 1);
            return index == RES_NO_PACKAGE ? 0 : index << 16 | low;
        };
        std::vector<std::string> expected;
        for (const ListedEntry& entry : listing.entries) {
            bool rooted = std::any_of(std::begin(kRooted), std::end(kRooted), [&](const auto& r) {
                return std::strcmp(r.package, name) == 0 && r.id == entry.id;
            });
            expected.push_back(describe(translate(entry.id), entry.type, entry.flags,
                                        entry.dataOffset, entry.dataLength,
                                        entry.type == "TGAME" ? entry.alias : "none",
                                        rooted ? 0 : translate(entry.parent), entry.bounds));
        }
        std::vector<std::string> actual;
        for (const Resource* record : records_of(own)) {
            actual.push_back(describe_record(record));
            EXPECT_FALSE(record->isLoaded()) << actual.back();
        }
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        EXPECT_EQ(actual, expected) << name;
    }
}

TEST_F(PackageFileTest, OpeningTwiceMakesNoMoreRecords) {
    ResourcePackage* package = registered("system.rpk");
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->state, 0u);
    EXPECT_EQ(package->open(), 2u);
    size_t made = records_of(package->engineIndex).size();
    EXPECT_EQ(made, 16u);
    EXPECT_EQ(package->open(), 2u);
    EXPECT_EQ(records_of(package->engineIndex).size(), made);
}

// A package whose file went away stays closed, is tried again at every use
// and makes nothing.
TEST_F(PackageFileTest, AMissingFileGivesZeroEveryTime) {
    ResourcePackage* package = registered("frontend.rpk");
    ASSERT_NE(package, nullptr);
    sys_file_delete("frontend.rpk");
    int before = probe_counts.made;
    EXPECT_EQ(package->open(), 0u);
    EXPECT_EQ(package->open(), 0u);
    EXPECT_EQ(package->state, 0u);
    EXPECT_EQ(probe_counts.made, before);
    EXPECT_EQ(res_engine.packageCount(), 1);
    // Back again, it opens.
    std::filesystem::copy_file(fixture_path("packages/frontend.rpk"), "frontend.rpk");
    EXPECT_EQ(package->open(), 2u);
    EXPECT_EQ(records_of(package->engineIndex).size(), 4u);
}

// A file that exists but cannot be opened (every file-layer slot busy) makes
// an open package without resources.
TEST_F(PackageFileTest, AFileThatCannotBeOpenedOpensEmpty) {
    ResourcePackage* package = registered("shared.rpk");
    ASSERT_NE(package, nullptr);
    int held[SYS_FILE_HANDLES];
    for (int i = 0; i < SYS_FILE_HANDLES; ++i) {
        std::string name = "busy_" + std::to_string(i);
        write_file(name, {1});
        held[i] = sys_file_open_read(name.c_str());
        ASSERT_NE(held[i], 0) << i;
    }
    EXPECT_EQ(package->open(), 2u);
    for (int handle : held) {
        sys_file_close(handle);
    }
    EXPECT_EQ(package->state, 2u);
    EXPECT_TRUE(records_of(package->engineIndex).empty());
    EXPECT_EQ(package->open(), 2u);
    EXPECT_TRUE(records_of(package->engineIndex).empty());
}

// Dependencies are registered (not opened) in file order; a missing file has
// index 0xFFFF; two packages naming one file, in other letter case, share it.
TEST_F(PackageFileTest, DependenciesAreRegisteredAndShared) {
    ResourcePackage* system = registered("system.rpk");
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(system->open(), 2u);
    EXPECT_EQ(system->firstCount, 3u);
    EXPECT_EQ(system->secondCount, 0u);
    ASSERT_EQ(system->dependencyCount(), 3);
    static const struct {
        uint32_t h;
        const char* name;
        uint32_t index;
    } rows[] = {{1, "shared.rpk", 1}, {2, "missing.rpk", RES_NO_PACKAGE}, {3, "extra.rpk", 2}};
    for (const auto& row : rows) {
        const ResourceDependency* dependency = system->dependency(row.h);
        ASSERT_NE(dependency, nullptr);
        EXPECT_STREQ(dependency->name, row.name);
        EXPECT_EQ(dependency->engineIndex, row.index) << row.name;
    }
    EXPECT_EQ(system->dependency(0)->engineIndex, system->engineIndex);
    EXPECT_EQ(system->dependency(4), nullptr);

    ResourcePackage* frontend = registered("frontend.rpk");
    ASSERT_NE(frontend, nullptr);
    ASSERT_EQ(frontend->open(), 2u);
    EXPECT_STREQ(frontend->dependency(1)->name, "SHARED.RPK");
    EXPECT_EQ(frontend->dependency(1)->engineIndex, 1u);
    EXPECT_EQ(res_engine.packageCount(), 4);
}

TEST_F(PackageFileTest, EntriesKeepTheirAliasOnlyAsGameTypesAndInstancesTheirBound) {
    ResourcePackage* system = registered("system.rpk");
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(system->open(), 2u);
    Resource* config = res_engine.find(2, UC_TGAME);
    ASSERT_NE(config, nullptr);
    EXPECT_STREQ(config->alias, "Config");
    Resource* animation = res_engine.find(0xFFFF, 0);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->alias, nullptr);
    Resource* wheel = res_engine.find(1u << 16 | 2, UC_MESH);
    ASSERT_NE(wheel, nullptr) << "shared.rpk opened for the parent of a system entry";
    EXPECT_EQ(wheel->alias, nullptr);

    Resource* house = res_engine.find(6, UC_IGAME);
    ASSERT_NE(house, nullptr);
    ASSERT_TRUE(house->isInstance());
    const Bound& bound = static_cast<InstanceResource*>(house)->bound;
    EXPECT_EQ(bound.mode, BOUND_AABB);
    EXPECT_EQ(bound.center.x, 12.5f);
    EXPECT_EQ(bound.center.z, -3.25f);
    EXPECT_EQ(bound.extent.y, 3.5f);
    EXPECT_EQ(house->parentRecord(), res_engine.find(5, UC_IGAME));
    // The entry after an instance entry starts 48 bytes later than its alias ends.
    Resource* render = res_engine.find(0x10, UC_IRENDER);
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->dataLength, 0u);
    EXPECT_EQ(render->flags & 0xFFu, RIF_INSTANCE);
}

// Every kept entry lies inside the file: what does not fit is left out and
// nothing outside the file's bytes is read (the sanitizer run checks it).
struct CorruptionRow {
    const char* what;
    size_t cut;   // the file is cut to this size, 0 keeps it whole
    size_t patch; // where value is written, 0 for no patch
    int width;    // 1 or 4 bytes, 56 fills with 'A'
    uint32_t value;
    int records; // records made in the package, -1: at least the four
};

TEST_F(PackageFileTest, CorruptedFilesKeepTheEntriesThatFit) {
    static const CorruptionRow rows[] = {
        {"cut in the header", 10, 0, 0, 0, 0},
        {"cut in the dependency table", 40, 0, 0, 0, 0},
        {"cut in the directory header", 90, 0, 0, 0, 0},
        {"cut in the third entry", 0xa5, 0, 0, 0, 2},
        {"cut in the last entry", 0xbf + 10, 0, 0, 0, 3},
        {"directory size beyond the file", 0, 80, 4, 0xFFFFFFF0u, 4},
        {"entry count beyond the directory", 0, 84, 4, 1000, 4},
        {"directory and count beyond the file", 0, 80, 8, 0xFFFFFFFFu, -1},
        {"first dependency count beyond the file", 0, 8, 4, 0xFFFFFFFFu, 0},
        {"second dependency count beyond the file", 0, 12, 4, 0x10000000u, 0},
        {"alias length past the directory", 0, 0xbf + 22, 1, 200, 3},
        {"dependency name without NUL", 0, 20, 56, 0, 4},
        {"alias without NUL", 0, 0x60 + 23 + 8, 1, 'X', 4},
        {"data block past the file", 0, 0xbf + 18, 4, 0x7FFFFFFFu, 4},
    };
    std::vector<uint8_t> original = read_file(fixture_path("packages/frontend.rpk"));
    for (const CorruptionRow& row : rows) {
        res_engine.deinit();
        res_engine.init();
        std::vector<uint8_t> bytes = original;
        if (row.cut != 0) {
            bytes.resize(row.cut);
        }
        if (row.width == 1) {
            bytes[row.patch] = static_cast<uint8_t>(row.value);
        } else if (row.width == 4 || row.width == 8) {
            for (size_t at = row.patch; at < row.patch + static_cast<size_t>(row.width); at += 4) {
                sys_write_u32le(&bytes[at], row.value);
            }
        } else if (row.width == 56) {
            std::fill(bytes.begin() + row.patch, bytes.begin() + row.patch + 56, 'A');
        }
        write_file("corrupt.rpk", bytes);
        ResourcePackage* package = registered("corrupt.rpk");
        ASSERT_NE(package, nullptr) << row.what;
        EXPECT_EQ(package->open(), 2u) << row.what;
        std::vector<Resource*> made = records_of(package->engineIndex);
        if (row.records >= 0) {
            EXPECT_EQ(made.size(), static_cast<size_t>(row.records)) << row.what;
        } else {
            EXPECT_GE(made.size(), 4u) << row.what;
        }
        for (Resource* record : made) {
            uint8_t* data = package->readData(record);
            ResourcePackage::freeData(data);
        }
    }
}

TEST_F(PackageFileTest, CorruptNamesAreReadWithinTheirFields) {
    std::vector<uint8_t> bytes = read_file(fixture_path("packages/frontend.rpk"));
    std::fill(bytes.begin() + 20, bytes.begin() + 76, 'A'); // the dependency name
    bytes[0x60 + 23 + 8] = 'X';                             // "Frontend" loses its NUL
    write_file("corrupt.rpk", bytes);
    ResourcePackage* package = registered("corrupt.rpk");
    ASSERT_NE(package, nullptr);
    ASSERT_EQ(package->open(), 2u);
    EXPECT_EQ(package->dependency(1)->engineIndex, RES_NO_PACKAGE);
    EXPECT_EQ(res_engine.packageCount(), 1);
    Resource* root = res_engine.find(1, UC_TGAME);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->alias, "FrontendX");
    // Its parent lay in the dependency that names nothing.
    Resource* derived = res_engine.find(0x42, UC_TGAME);
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->parentRecord(), res_engine.root());
    // A block past the file's end gives no data.
    bytes = read_file(fixture_path("packages/frontend.rpk"));
    sys_write_u32le(&bytes[0xbf + 18], 65537);
    write_file("short.rpk", bytes);
    ResourcePackage* shortPackage = registered("short.rpk");
    ASSERT_EQ(shortPackage->open(), 2u);
    Resource* texture = res_engine.find(shortPackage->engineIndex << 16 | 0x43, UC_TEXTURE);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(shortPackage->readData(texture), nullptr);
}

// An entry whose own id names nothing makes no record; the walk goes on.
TEST_F(PackageFileTest, AnEntryWhoseIdTranslatesToZeroMakesNoRecord) {
    std::vector<uint8_t> bytes = read_file(fixture_path("packages/frontend.rpk"));
    sys_write_u32le(&bytes[0x80 + 4], 0x00020041); // dependency 2 does not exist
    sys_write_u32le(&bytes[0xa0 + 4], 0x00010000); // low bits 0
    write_file("corrupt.rpk", bytes);
    ResourcePackage* package = registered("corrupt.rpk");
    ASSERT_NE(package, nullptr);
    ASSERT_EQ(package->open(), 2u);
    std::vector<Resource*> made = records_of(package->engineIndex);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->id & 0xFFFFu, 1u);
    EXPECT_EQ(made[1]->id & 0xFFFFu, 0x43u);
}
