// CDiskFile: the binary file wrapper of the settings files, map tables, pictures, palettes,
// scripted-event files and the game-file transfer. It measures the file when it opens it and
// turns every failure into a sticky error flag with a readable message; the caller decides
// what to report. Data files are tried under the mod folder first, then under the plain path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class CDiskFile {
public:
    CDiskFile() = default;
    ~CDiskFile() { Close(); }
    CDiskFile(const CDiskFile&) = delete;
    CDiskFile& operator=(const CDiskFile&) = delete;

    // Opens the file in a C mode ("rb", "wb", ...) and measures it; false when neither the
    // mod-folder form nor the plain path opened.
    bool Open(const char* path, const char* mode);
    bool OpenRead(const char* path) { return Open(path, "rb"); }
    // Closes the stream and lets the window take one message; the size becomes 0 and the error
    // flag is set, as while no file is open. A second Close does nothing.
    void Close();

    bool Read(void* buffer, size_t n);
    bool ReadItems(void* buffer, size_t itemSize, size_t count) { return Read(buffer, itemSize * count); }
    bool Write(const void* buffer, size_t n);
    bool WriteItems(const void* buffer, size_t itemSize, size_t count) { return Write(buffer, itemSize * count); }
    // The position, -1 on failure or while the error flag is set.
    int32_t Tell();
    // For callers whose own seek failed: records the seek message and sets the error flag.
    bool ReportSeekError();
    // Clears a set error flag and answers true; answers false when it was clear.
    bool ClearError();

    // Reads one line ended by CR, LF, NUL or the end of the file into the buffer of the given
    // size. A longer line is cut to fit and the rest of it is still consumed. Answers the
    // characters stored plus one; 1 with an empty text while the error flag is set.
    int ReadLine(char* buffer, size_t size);
    template <size_t N>
    int ReadLine(char (&buffer)[N]) {
        return ReadLine(buffer, N);
    }

    std::FILE* GetFile() const { return m_file; }
    int32_t GetSize() const { return m_size; }
    bool HasError() const { return m_error != 0; }
    // The path tried last (the mod-folder form or the plain path), kept whole.
    const std::string& GetPath() const { return m_path; }
    const std::string& GetLastError() const { return m_lastError; }

private:
    void RecordError(const char* format);

    std::FILE* m_file = nullptr;
    int32_t m_size = 0;
    uint8_t m_error = 1;
    std::string m_path;
    std::string m_lastError;
};

// True when the file opens for binary reading, under the mod folder first, then plain.
bool FileExists(const char* path);

// The message pump that CDiskFile::Close runs once, so that long loads keep the window alive.
// The engine installs it; none is installed before the window exists.
using MessagePumpHook = void (*)();
void SetDiskFileMessagePump(MessagePumpHook pump);
