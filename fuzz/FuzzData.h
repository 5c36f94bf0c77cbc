// What the file-reading fuzz targets share: a data folder of their own, message boxes that answer
// at once without a display, the reader's fatal error taken through a handler so the run goes on,
// and input written to the game path a reader opens.
#pragma once

#include "core/Diagnostics.h"
#include "platform/DataPath.h"
#include "platform/MessageBox.h"
#include "persistence/ScriptReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {

inline void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// The reader's fatal error, which would end the program, ends the run instead.
struct SFailReport {
    size_t length;
};
[[noreturn]] inline void ThrowFailReport(const std::string& report) { throw SFailReport{report.size()}; }

// Ignore for the parsing-error question, the default for the rest; nothing is kept.
class CQuietBoxes : public IMessageBoxPolicy {
public:
    EMessageBoxResult Show(const SMessageBox& box) override {
        if (box.buttons == EMessageBoxButtons::AbortRetryIgnore) return EMessageBoxResult::Ignore;
        return box.buttons == EMessageBoxButtons::YesNo ? EMessageBoxResult::No : EMessageBoxResult::Ok;
    }
};

// Once per process: the folder, the boxes, the fatal error; standard output and error are not wanted.
inline void UseFuzzFolder(const char* name) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(folder);
    SetDataRoot(folder);
    static CQuietBoxes boxes;
    SetMessageBoxPolicy(&boxes);
    CScriptReader::SetFailHandler(ThrowFailReport);
    if (!std::freopen("/dev/null", "w", stdout)) __builtin_trap();
}

// The bytes as the file at the game path, folders made as needed.
inline void WriteGameFile(const std::string& gamePath, const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = SplitDataPath(gamePath);
    std::filesystem::path folder = GetDataRoot();
    for (size_t i = 0; i + 1 < parts.size(); ++i) folder /= parts[i];
    std::filesystem::create_directories(folder);
    std::FILE* file = OpenDataFile(gamePath, "wb");
    Check(file != nullptr);
    if (size > 0) Check(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
    InvalidateDataPathCache();
}

// Every thousand runs the logs the readers append to start again, so the disk does not fill.
inline void EmptyLogsNowAndThen() {
    static int runs = 0;
    if (++runs % 1000 != 0) return;
    CloseLogFiles();
    CloseParsingErrorLog();
    for (const SDataFolderEntry& entry : ListDataFolder(""))
        if (!entry.isFolder) RemoveDataFile(entry.name);
    ResetParsingErrorBoxCount();
}

}  // namespace fuzz
