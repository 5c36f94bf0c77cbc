/*
 * Walks a game path one component at a time through cached folder listings, picks the host entry
 * whose name matches, and hands the resulting host path to the file operations. Both resolvers
 * hold g_cacheMutex for the whole walk, and the matching helpers rely on that. A listing is reused
 * while its folder's modification time stays the same; operations that add, remove or rename
 * entries also drop the listings of the folders they touched.
 */
#include "platform/DataPath.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace fs = std::filesystem;

namespace {

struct SListing {
    struct timespec mtime {};
    std::vector<std::string> names;  // sorted in byte order
};

std::mutex g_cacheMutex;
std::map<std::string, SListing> g_listings;  // keyed by host folder path
fs::path g_dataRoot;

// Folds ASCII letters alone, independent of the locale; other bytes, such as those of UTF-8
// letters, have to match exactly.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// An empty path arises from an empty data root and from the parent of a bare file name. Both
// become ".", so Forget finds the entry that Listing stored.
fs::path HostFolder(const fs::path& p) { return p.empty() ? fs::path(".") : p; }

// The listing of a host folder, re-read when the folder changed since it was cached.
// Call with g_cacheMutex held. Null when the folder cannot be read.
const SListing* Listing(const fs::path& folder) {
    const std::string key = HostFolder(folder).string();
    struct stat st {};
    if (stat(key.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        g_listings.erase(key);
        return nullptr;
    }
    auto it = g_listings.find(key);
    if (it != g_listings.end() && SameTime(it->second.mtime, st.st_mtim)) return &it->second;

    SListing listing;
    // The time is taken before the names are read: an entry added meanwhile gives the folder a
    // newer time, and the next call reads it again.
    listing.mtime = st.st_mtim;
    std::error_code ec;
    for (fs::directory_iterator d(key, ec), end; !ec && d != end; d.increment(ec))
        listing.names.push_back(d->path().filename().string());
    std::sort(listing.names.begin(), listing.names.end());
    return &(g_listings[key] = std::move(listing));
}

// Takes g_cacheMutex itself, so it must not be called with the lock held. It is needed after our
// own writes because two changes within one timestamp step can leave the folder's time equal.
void Forget(const fs::path& folder) {
    std::lock_guard lock(g_cacheMutex);
    g_listings.erase(HostFolder(folder).string());
}

// The name in the folder that matches a component: the exact name first, else the first
// name in byte order that is equal without regard to case.
std::optional<std::string> MatchComponent(const fs::path& folder, const std::string& component) {
    // The pointer leads into g_listings and is good only while the caller keeps the lock.
    const SListing* listing = Listing(folder);
    if (!listing) return std::nullopt;
    // The sorted names allow a binary search for the exact name; the slower scan without case runs
    // when that fails. With "DATA" and "Data" on disk, "data" gives "DATA", the first in byte
    // order.
    if (std::binary_search(listing->names.begin(), listing->names.end(), component)) return component;
    for (const std::string& name : listing->names)
        if (EqualNoCase(name, component)) return name;
    return std::nullopt;
}

// "r" and "r+" do not count: they open existing files and create nothing.
bool IsCreatingMode(const char* mode) {
    return mode && (std::strchr(mode, 'w') || std::strchr(mode, 'a'));
}

}  // namespace

void SetDataRoot(const fs::path& root) {
    std::lock_guard lock(g_cacheMutex);
    g_dataRoot = root;
    g_listings.clear();
}

const fs::path& GetDataRoot() { return g_dataRoot; }

// "GFX\\.\x.bmp " gives "GFX" and "x.bmp": the empty part, the "." and the trailing blank all go.
std::vector<std::string> SplitDataPath(std::string_view gamePath) {
    std::vector<std::string> parts;
    std::string current;
    auto flush = [&] {
        // Names as the data store them may end in blanks the file names on disk do not have.
        while (!current.empty() && current.back() == ' ') current.pop_back();
        if (!current.empty() && current != ".") parts.push_back(current);
        current.clear();
    };
    for (char c : gamePath) {
        if (c == '\\' || c == '/')
            flush();
        else
            current.push_back(c);
    }
    flush();
    return parts;
}

bool IsSafeDataPath(std::string_view gamePath) {
    if (gamePath.empty()) return false;
    if (gamePath.find('\0') != std::string_view::npos) return false;
    if (gamePath.front() == '\\' || gamePath.front() == '/') return false;
    if (gamePath.size() >= 2 && gamePath[1] == ':') return false;  // "C:..."
    // Checks the split parts, not the raw text, so ".. " is caught too once its blank is trimmed.
    for (const std::string& part : SplitDataPath(gamePath))
        if (part == "..") return false;
    return true;
}

std::optional<fs::path> ResolveDataPath(std::string_view gamePath) {
    if (!IsSafeDataPath(gamePath)) return std::nullopt;
    const std::vector<std::string> parts = SplitDataPath(gamePath);
    // A path such as "." passes the check above but has no components, and so names no entry.
    if (parts.empty()) return std::nullopt;
    std::lock_guard lock(g_cacheMutex);
    fs::path host = g_dataRoot;
    for (const std::string& part : parts) {
        std::optional<std::string> match = MatchComponent(host, part);
        if (!match) return std::nullopt;
        host /= *match;
    }
    return host;
}

std::optional<fs::path> ResolveDataPathForCreate(std::string_view gamePath) {
    if (!IsSafeDataPath(gamePath)) return std::nullopt;
    const std::vector<std::string> parts = SplitDataPath(gamePath);
    if (parts.empty()) return std::nullopt;
    std::lock_guard lock(g_cacheMutex);
    fs::path host = g_dataRoot;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::optional<std::string> match = MatchComponent(host, parts[i]);
        const bool last = i + 1 == parts.size();
        // Only the last component may be missing. For "save\new\a.txt" without a "new" folder the
        // result is empty, since no intermediate folder is made here.
        if (!match && !last) return std::nullopt;
        host /= match ? *match : parts[i];
    }
    return host;
}

std::FILE* OpenDataFile(std::string_view gamePath, const char* mode) {
    std::optional<fs::path> host = ResolveDataPath(gamePath);
    bool created = false;
    // An existing entry is preferred even for writing, so "A.TXT" overwrites "a.txt" instead of
    // adding a second file that differs only in case.
    if (!host && IsCreatingMode(mode)) {
        host = ResolveDataPathForCreate(gamePath);
        created = true;
    }
    if (!host) return nullptr;
    std::error_code ec;
    // On Linux fopen can open a folder for reading, and the failure would show only at the first
    // read.
    if (fs::is_directory(*host, ec)) return nullptr;
    std::FILE* file = std::fopen(host->c_str(), mode);
    if (file && (created || IsCreatingMode(mode))) Forget(host->parent_path());
    return file;
}

std::string ModFolderPath(std::string_view modFolder, std::string_view gamePath) {
    std::string path(modFolder);
    path += '\\';
    path += gamePath;
    return path;
}

std::FILE* OpenDataFileModFirst(std::string_view modFolder, std::string_view gamePath, const char* mode,
                                std::string* openedPath) {
    if (!modFolder.empty()) {
        std::string modPath = ModFolderPath(modFolder, gamePath);
        // Stored before the attempt, so the caller has the path even when the open fails; after a
        // double failure it holds the plain path.
        if (openedPath) *openedPath = modPath;
        if (std::FILE* file = OpenDataFile(modPath, mode)) return file;
    }
    if (openedPath) *openedPath = std::string(gamePath);
    return OpenDataFile(gamePath, mode);
}

bool DataFileExists(std::string_view gamePath) {
    std::optional<fs::path> host = ResolveDataPath(gamePath);
    std::error_code ec;
    return host && fs::is_regular_file(*host, ec);
}

bool DataFolderExists(std::string_view gamePath) {
    std::optional<fs::path> host = ResolveDataPath(gamePath);
    std::error_code ec;
    return host && fs::is_directory(*host, ec);
}

// Makes one level only: the parent must exist. A folder that is already there counts as success.
bool CreateDataFolder(std::string_view gamePath) {
    if (DataFolderExists(gamePath)) return true;
    std::optional<fs::path> host = ResolveDataPathForCreate(gamePath);
    if (!host) return false;
    std::error_code ec;
    const bool made = fs::create_directory(*host, ec);
    Forget(host->parent_path());
    return made;
}

bool RemoveDataFile(std::string_view gamePath) {
    std::optional<fs::path> host = ResolveDataPath(gamePath);
    if (!host) return false;
    std::error_code ec;
    const bool removed = fs::remove(*host, ec);
    Forget(host->parent_path());
    return removed;
}

// An existing destination that matches in any case is the one replaced. Source and destination
// folders both lose their listings, as the entry may move between them.
bool RenameDataFile(std::string_view fromPath, std::string_view toPath) {
    std::optional<fs::path> from = ResolveDataPath(fromPath);
    std::optional<fs::path> to = ResolveDataPathForCreate(toPath);
    if (!from || !to) return false;
    std::error_code ec;
    fs::rename(*from, *to, ec);
    Forget(from->parent_path());
    Forget(to->parent_path());
    return !ec;
}

std::vector<SDataFolderEntry> ListDataFolder(std::string_view gamePath) {
    std::vector<SDataFolderEntry> entries;
    // The root has no components and ResolveDataPath would refuse it, so it is handled apart.
    const bool root = gamePath.empty() || gamePath == ".";
    std::optional<fs::path> folder = root ? std::optional<fs::path>(g_dataRoot) : ResolveDataPath(gamePath);
    if (!folder) return entries;
    // Locked only after ResolveDataPath has returned, because that takes the same non-recursive
    // mutex.
    std::lock_guard lock(g_cacheMutex);
    const SListing* listing = Listing(*folder);
    if (!listing) return entries;
    for (const std::string& name : listing->names) {
        std::error_code ec;
        entries.push_back({name, fs::is_directory(HostFolder(*folder) / name, ec)});
    }
    return entries;
}

void InvalidateDataPathCache() {
    std::lock_guard lock(g_cacheMutex);
    g_listings.clear();
}
