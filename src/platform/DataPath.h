// Turns paths as the game data writes them ("db\country.csv", "GFX\Interface\x.bmp",
// any letter case) into host paths, and opens, creates, renames and removes files by them.
// Every file access of the game goes through here.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The folder that game paths are relative to; empty means the current working folder.
void SetDataRoot(const std::filesystem::path& root);
const std::filesystem::path& GetDataRoot();

// False for paths that could leave the root: absolute paths, drive letters, "..".
bool IsSafeDataPath(std::string_view gamePath);

// The components of a game path: "\" and "/" both separate; a component loses its trailing
// blanks, then empty and "." parts are dropped.
std::vector<std::string> SplitDataPath(std::string_view gamePath);

// The host path of an existing file or folder, each component matched without regard to
// case (an exact-case match wins, otherwise the first match in byte order).
std::optional<std::filesystem::path> ResolveDataPath(std::string_view gamePath);

// The host path at which a new entry would be made: existing folders matched without case,
// the last component kept as written unless an entry of that name exists already.
std::optional<std::filesystem::path> ResolveDataPathForCreate(std::string_view gamePath);

// fopen over a game path. Modes that create ("w", "a", "+" on a missing file) create the
// file under its written name inside the folders that exist. Null when refused or failed.
std::FILE* OpenDataFile(std::string_view gamePath, const char* mode);

// The mod-folder form of a path, "<mod>\<path>", as the readers try it before the plain path.
std::string ModFolderPath(std::string_view modFolder, std::string_view gamePath);

// Opens under the mod folder first (when one is given), then the plain path. The path that was
// tried last is stored in *openedPath when it is not null.
std::FILE* OpenDataFileModFirst(std::string_view modFolder, std::string_view gamePath, const char* mode,
                                std::string* openedPath = nullptr);

bool DataFileExists(std::string_view gamePath);
bool DataFolderExists(std::string_view gamePath);
bool CreateDataFolder(std::string_view gamePath);
bool RemoveDataFile(std::string_view gamePath);
bool RenameDataFile(std::string_view fromPath, std::string_view toPath);

struct SDataFolderEntry {
    std::string name;
    bool isFolder = false;
};
// The entries of a folder, sorted by name in byte order; empty when it does not exist.
std::vector<SDataFolderEntry> ListDataFolder(std::string_view gamePath);

// Forgets every cached folder listing (for writes made outside this layer).
void InvalidateDataPathCache();
