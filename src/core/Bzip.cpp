/*
 * Compresses and expands game files through a bzip2 library found at run time. A transfer first
 * calls LoadLibrary, which joins a copy already loaded for the same loader and name or loads a new
 * one, and only then uses the entry points. The table of loaded copies holds weak references, so
 * the CBzip objects alone decide how long a copy lives, and one mutex guards the table as well as
 * loading and unloading. Both transfers work block by block and remove their unfinished output
 * when a block fails.
 */
#include "core/Bzip.h"

#include "core/DiskFile.h"
#include "platform/DataPath.h"
#include "platform/FileTimes.h"
#include "platform/Module.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

// FindEntryPoints stores addresses by position in this list, so the order here must match its Bind
// calls.
const char* const CBzip::kEntryPointNames[kEntryPointCount] = {
    "BZ2_bzlibVersion", "BZ2_bzopen", "BZ2_bzdopen", "BZ2_bzread",
    "BZ2_bzwrite",      "BZ2_bzflush", "BZ2_bzclose", "BZ2_bzerror",
};

// One loaded copy of the library with its entry points; unloaded when its last CBzip goes.
class CBzipLibrary {
public:
    // Takes over the module, which the destructor unloads; the loader is kept by reference and
    // must outlive this object.
    CBzipLibrary(IModuleLoader& loader, void* module, const SBzipEntryPoints& entryPoints)
        : m_loader(loader), m_module(module), m_entryPoints(entryPoints) {}
    ~CBzipLibrary() { m_loader.Unload(m_module); }
    // A copy would unload the same module a second time.
    CBzipLibrary(const CBzipLibrary&) = delete;
    CBzipLibrary& operator=(const CBzipLibrary&) = delete;

    const SBzipEntryPoints& GetEntryPoints() const { return m_entryPoints; }

private:
    IModuleLoader& m_loader;
    void* m_module;
    SBzipEntryPoints m_entryPoints;
};

namespace {

// The loaded copies by loader and library name, so that every CBzip shares one.
std::mutex g_libraryLock;
// An expired entry stays in the map and is filled again by the next load. The loader is part of
// the key because two loaders may give different modules for one name.
std::map<std::pair<IModuleLoader*, std::string>, std::weak_ptr<CBzipLibrary>> g_libraries;

// The function type is deduced from the field, so nothing checks that the address really belongs
// to a function of that signature.
template <typename Function>
void Bind(Function& entry, void* address) {
    entry = reinterpret_cast<Function>(address);
}

// Fills the entry points from the module; false when any is missing.
bool FindEntryPoints(IModuleLoader& loader, void* module, SBzipEntryPoints& entry) {
    // Gathered first and bound only when complete, so a missing name leaves the caller's entry
    // points untouched.
    void* addresses[CBzip::kEntryPointCount];
    for (int i = 0; i < CBzip::kEntryPointCount; ++i) {
        addresses[i] = loader.FindSymbol(module, CBzip::kEntryPointNames[i]);
        if (!addresses[i]) return false;
    }
    Bind(entry.BZ2_bzlibVersion, addresses[0]);
    Bind(entry.BZ2_bzopen, addresses[1]);
    Bind(entry.BZ2_bzdopen, addresses[2]);
    Bind(entry.BZ2_bzread, addresses[3]);
    Bind(entry.BZ2_bzwrite, addresses[4]);
    Bind(entry.BZ2_bzflush, addresses[5]);
    Bind(entry.BZ2_bzclose, addresses[6]);
    Bind(entry.BZ2_bzerror, addresses[7]);
    return true;
}

}  // namespace

CBzip::CBzip() : CBzip(GetSystemModuleLoader(), kLibraryName) {}

CBzip::CBzip(IModuleLoader& loader, std::string libraryName) : m_loader(loader), m_libraryName(std::move(libraryName)) {}

CBzip::~CBzip() {
    std::lock_guard lock(g_libraryLock);
    // Reset here, not left to the member's own destructor, which would run after the lock is
    // released: dropping the last reference unloads the module, and that must not overlap a load
    // in LoadLibrary.
    m_library.reset();
    m_state = 0;
}

bool CBzip::LoadLibrary() {
    if (m_state == 1) return true;
    std::lock_guard lock(g_libraryLock);
    // Creates an empty entry on first use; locking an empty or expired one gives null and leads on
    // to a fresh load.
    auto& shared = g_libraries[{&m_loader, m_libraryName}];
    if (std::shared_ptr<CBzipLibrary> loaded = shared.lock()) {
        m_library = std::move(loaded);
        m_state = 1;
        return true;
    }
    void* module = m_loader.Load(m_libraryName.c_str());
    if (!module) {
        std::fprintf(stderr, "Can't load %s\n", m_libraryName.c_str());
        return false;
    }
    SBzipEntryPoints entryPoints;
    if (!FindEntryPoints(m_loader, module, entryPoints)) {
        std::fprintf(stderr, "GetProcAddress failed.\n");
        // No CBzipLibrary owns the module yet, so it has to be unloaded by hand.
        m_loader.Unload(module);
        return false;
    }
    m_library = std::make_shared<CBzipLibrary>(m_loader, module, entryPoints);
    shared = m_library;
    m_state = 1;
    return true;
}

const SBzipEntryPoints* CBzip::GetEntryPoints() const {
    return m_state == 1 && m_library ? &m_library->GetEntryPoints() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Game files

bool CompressGameFile(CBzip& bzip, const char* gamePath, const char* compressedPath, int level) {
    if (!gamePath || !compressedPath || !bzip.LoadLibrary()) return false;
    const SBzipEntryPoints& bz = *bzip.GetEntryPoints();
    // The old copy goes before anything else can fail, so a failed run cannot leave it behind to
    // be sent.
    RemoveDataFile(compressedPath);
    CDiskFile game;
    if (!game.OpenRead(gamePath) || game.HasError()) return false;
    const std::optional<std::filesystem::path> target = ResolveDataPathForCreate(compressedPath);
    if (!target) return false;
    // The library takes one digit and keeps block size 9 for any other character, so a level
    // outside 0-9 compresses at 9; 0, which the library would refuse, compresses at 1.
    const int digit = level < 0 || level > 9 ? 9 : std::max(level, 1);
    // Level 5 gives "w5", level 12 gives "w9" and level 0 gives "w1".
    const char mode[] = {'w', static_cast<char>('0' + digit), '\0'};
    BzFile* stream = bz.BZ2_bzopen(target->c_str(), mode);
    InvalidateDataPathCache();
    if (!stream) return false;

    char block[kBzipBlockSize];
    bool ok = true;
    // A game file of 10,000 bytes goes out as blocks of 4,096, 4,096 and 1,808. An empty one skips
    // the loop and still succeeds, and a short read or write ends it.
    for (int32_t left = game.GetSize(); left > 0 && ok;) {
        const int length = std::min(left, kBzipBlockSize);
        ok = game.Read(block, static_cast<size_t>(length)) && bz.BZ2_bzwrite(stream, block, length) == length;
        left -= length;
    }
    bz.BZ2_bzclose(stream);
    game.Close();
    // A cut-short copy must not be taken for an up-to-date one by the next transfer.
    if (!ok) RemoveDataFile(compressedPath);
    return ok;
}

bool DecompressGameFile(CBzip& bzip, const char* compressedPath, const char* gamePath) {
    if (!compressedPath || !gamePath || !bzip.LoadLibrary()) return false;
    const SBzipEntryPoints& bz = *bzip.GetEntryPoints();
    const std::optional<std::filesystem::path> source = ResolveDataPath(compressedPath);
    if (!source) return false;
    BzFile* stream = bz.BZ2_bzopen(source->c_str(), "rb");
    if (!stream) return false;
    // The output grows beside the game file under another name, so an existing game file stays
    // whole until the rename.
    const std::string partPath = std::string(gamePath) + ".part";
    std::FILE* out = OpenDataFile(partPath, "wb");
    if (!out) {
        bz.BZ2_bzclose(stream);
        return false;
    }

    char block[kBzipBlockSize];
    long long written = 0;
    bool ok = true;
    for (;;) {
        const int length = bz.BZ2_bzread(stream, block, kBzipBlockSize);
        if (length <= 0) {
            ok = length == 0;  // below 0: a damaged or cut-short stream
            break;
        }
        written += length;
        // Tested before the write, so the block that crosses the limit never reaches the disk. The
        // limit is 33,554,432 bytes: 8,192 full blocks pass, and one byte more is refused.
        if (written > kBzipMaxGameFileBytes ||
            std::fwrite(block, 1, static_cast<size_t>(length), out) != static_cast<size_t>(length)) {
            ok = false;
            break;
        }
    }
    bz.BZ2_bzclose(stream);
    // The close stands first so that it runs even after a failure; buffered data may be written
    // only now, so a full disk can show up here.
    ok = std::fclose(out) == 0 && ok;
    if (ok) ok = RenameDataFile(partPath, gamePath);
    if (!ok) RemoveDataFile(partPath);
    return ok;
}

// Compares the first file's creation with the second's last change: a copy created at 12:05 is
// newer than a game saved at 12:00, but not than one saved again at 12:10.
bool FileIsNewer(const char* first, const char* second) {
    if (!first || !second) return false;
    SFileTimes firstTimes;
    SFileTimes secondTimes;
    if (!QueryDataFileTimes(first, firstTimes) || !QueryDataFileTimes(second, secondTimes)) return false;
    return firstTimes.creation >= secondTimes.modification;
}
