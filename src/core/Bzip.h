// The bzip2 library, bound at run time: the game file that a host sends to a joining player
// travels compressed. The library is loaded when a transfer first needs it and its functions
// are found by name, so the game runs without it and only the transfer fails when it is
// missing. Also here: the file-time test that lets a host send an existing compressed copy.
#pragma once

#include <memory>
#include <string>

class IModuleLoader;
class CBzipLibrary;

// The library's stream handle.
using BzFile = void;

// The library's functions, named as the library exports them.
struct SBzipEntryPoints {
    const char* (*BZ2_bzlibVersion)() = nullptr;
    BzFile* (*BZ2_bzopen)(const char* path, const char* mode) = nullptr;
    BzFile* (*BZ2_bzdopen)(int fd, const char* mode) = nullptr;
    int (*BZ2_bzread)(BzFile* file, void* buffer, int length) = nullptr;
    int (*BZ2_bzwrite)(BzFile* file, void* buffer, int length) = nullptr;
    int (*BZ2_bzflush)(BzFile* file) = nullptr;
    void (*BZ2_bzclose)(BzFile* file) = nullptr;
    const char* (*BZ2_bzerror)(BzFile* file, int* errorNumber) = nullptr;
};

class CBzip {
public:
    // The library's name as the game knows it; the module loader maps it to the system's.
    static constexpr const char* kLibraryName = "libbzip2.dll";
    static constexpr int kEntryPointCount = 8;
    static const char* const kEntryPointNames[kEntryPointCount];

    // Binds through the system's loader.
    CBzip();
    // Binds the named library through another loader.
    CBzip(IModuleLoader& loader, std::string libraryName);
    virtual ~CBzip();
    CBzip(const CBzip&) = delete;
    CBzip& operator=(const CBzip&) = delete;

    // Makes the entry points usable; true when they are. A failure is written to the standard
    // error stream, and the next call tries again. Every CBzip of the same library shares one
    // loaded copy, which stays loaded while any of them holds it.
    bool LoadLibrary();
    // 1 once the library is loaded and every entry point found, else 0.
    int GetState() const { return m_state; }
    // Null until LoadLibrary succeeded.
    const SBzipEntryPoints* GetEntryPoints() const;

private:
    int m_state = 0;
    std::shared_ptr<CBzipLibrary> m_library;
    IModuleLoader& m_loader;
    std::string m_libraryName;
};

// The size of the blocks in which game files are compressed and decompressed.
constexpr int kBzipBlockSize = 4096;
// A decompressed game file larger than this is refused: the compressed file comes from another
// machine, and a few hundred bytes of it could otherwise fill a gigabyte of disk. The largest
// real game is a few megabytes.
constexpr long long kBzipMaxGameFileBytes = 32LL << 20;

// The host's side: replaces the compressed file by a new one made from the game file in
// blocks of 4,096 bytes, opened with mode "w" and the level digit (levels outside 1 to 9 are
// taken as the nearest). False, with no compressed file left, when the library, either file
// or a write fails.
bool CompressGameFile(CBzip& bzip, const char* gamePath, const char* compressedPath, int level);
// The joining side: writes the game file from the compressed file in blocks of up to 4,096
// bytes. The game file is replaced only when the whole stream was read without error; false
// otherwise. The compressed file is left for the caller.
bool DecompressGameFile(CBzip& bzip, const char* compressedPath, const char* gamePath);

// True when the first file was created no earlier than the second was last modified (equal
// times count); false when either file cannot be opened or queried. Where the file system
// keeps no creation time, the first file's modification time stands in for it.
bool FileIsNewer(const char* first, const char* second);
