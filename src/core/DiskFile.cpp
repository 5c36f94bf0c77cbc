/*
 * Wraps a C stream for binary reads and writes and measures the file as it opens. A successful
 * open clears the error flag; a later failure goes through RecordError, which sets it, and Read,
 * Write, Tell and ReadLine then refuse until ClearError or a new Open. The stream itself stays
 * open through such an error, until Close.
 */
#include "core/DiskFile.h"

#include "core/ModFolder.h"
#include "core/TextFormat.h"
#include "platform/DataPath.h"

namespace {
MessagePumpHook g_messagePump = nullptr;
constexpr size_t kFileBufferSize = 4096;
}  // namespace

void SetDiskFileMessagePump(MessagePumpHook pump) { g_messagePump = pump; }

void CDiskFile::RecordError(const char* format) {
    m_lastError = FormatText(format, m_path);
    m_error = 1;
}

bool CDiskFile::Open(const char* path, const char* mode) {
    Close();
    m_size = 0;
    // Set before the checks below, since Close returns early when no file was open and leaves the
    // old state.
    m_error = 1;
    if (!path || !mode) return false;
    m_file = OpenDataFileModFirst(g_modFolder, path, mode, &m_path);
    if (!m_file) return false;
    m_error = 0;
    std::setvbuf(m_file, nullptr, _IOFBF, kFileBufferSize);
    if (std::fseek(m_file, 0, SEEK_END) != 0) {
        RecordError(" Error seeking in file %s!\n");
        // Still true, because the stream is open: the failed seek shows in HasError, and the size
        // stays 0.
        return true;
    }
    const long size = std::ftell(m_file);
    m_size = size < 0 ? 0 : (size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size));
    if (std::fseek(m_file, 0, SEEK_SET) != 0) RecordError(" Error seeking in file %s!\n");
    return true;
}

void CDiskFile::Close() {
    if (!m_file) return;
    std::fclose(m_file);
    m_file = nullptr;
    // As before any open: nothing to read, and the flag stops every use until the next open.
    m_size = 0;
    m_error = 1;
    if (g_messagePump) g_messagePump();
}

bool CDiskFile::Read(void* buffer, size_t n) {
    if (m_error || !m_file) return false;
    if (n == 0) return true;
    // A short read is an error even when it merely met the end of the file; the bytes that did
    // arrive stay in the buffer.
    if (std::fread(buffer, 1, n, m_file) != n) {
        RecordError(" Error reading file %s!\n");
        return false;
    }
    return true;
}

bool CDiskFile::Write(const void* buffer, size_t n) {
    if (m_error || !m_file) return false;
    if (n == 0) return true;
    if (std::fwrite(buffer, 1, n, m_file) != n) {
        RecordError(" Error writing file %s!\n");
        return false;
    }
    return true;
}

int32_t CDiskFile::Tell() {
    if (m_error || !m_file) return -1;
    const long position = std::ftell(m_file);
    if (position < 0 || position > INT32_MAX) {
        RecordError("Could not return current file position in file %s!\n");
        return -1;
    }
    return static_cast<int32_t>(position);
}

bool CDiskFile::ReportSeekError() {
    RecordError(" Error seeking in file %s!\n");
    return false;
}

bool CDiskFile::ClearError() {
    if (!m_error) return false;
    m_error = 0;
    return true;
}

int CDiskFile::ReadLine(char* buffer, size_t size) {
    if (size == 0) buffer = nullptr;
    if (m_error || !m_file) {
        if (buffer) buffer[0] = '\0';
        return 1;
    }
    size_t stored = 0;
    for (;;) {
        const int c = std::fgetc(m_file);
        if (c == EOF) {
            // The end of the file sets the flag even after text: a last line "ab" with no ending
            // answers 3, and the next call answers 1.
            RecordError(" Error reading file %s!\n");
            break;
        }
        if (c == '\0' || c == '\r' || c == '\n') break;
        // One place is kept for the closing NUL: with size 4, "abcdef" is stored as "abc" and the
        // answer is 4.
        if (buffer && stored + 1 < size) buffer[stored++] = static_cast<char>(c);
        // A longer line is cut; its rest is read on so the next line starts where it should.
    }
    if (buffer) buffer[stored] = '\0';
    return static_cast<int>(stored) + 1;
}

bool FileExists(const char* path) {
    if (!path) return false;
    std::FILE* file = OpenDataFileModFirst(g_modFolder, path, "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}
