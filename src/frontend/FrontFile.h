// The game file's way to a joining player: the host lobby keeps a CFrontFileHost per receiving
// player, which compresses the file once and sends it in chunks of 2,048 bytes, one chunk per
// acknowledgement; the client lobby's CFrontFileClient writes the chunks and unpacks the file
// beside where the host keeps it. All traffic is events to {-1, -1}; main thread only.
#pragma once

#include "core/Bzip.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

class CVQEvent;

// The largest game file a transfer announces or accepts (bytes).
constexpr int32_t kMaxTransferBytes = 512 * 1024 * 1024;
constexpr int32_t kTransferChunkBytes = 2048;

// The seed plus every byte of the file as a signed 8-bit value, in 32-bit wrap-around; the file's
// size in `size`. Nothing when the file does not open.
std::optional<int32_t> GameFileChecksum(const std::string& gamePath, int32_t seed, int32_t* size = nullptr);

struct SFileCloser {
    void operator()(std::FILE* file) const;
};
using UniqueFile = std::unique_ptr<std::FILE, SFileCloser>;

class CFrontFile {
public:
    int32_t GetSize() const { return m_size; }
    int32_t GetTransferred() const { return m_transferred; }
    const std::string& GetPath() const { return m_path; }

protected:
    int32_t m_size = 0;
    int32_t m_transferred = 0;
    CBzip m_bzip;
    std::string m_path;
};

class CFrontFileHost : public CFrontFile {
public:
    // Starts the transfer of "<path>.vqg" to the player: compresses it (or falls back to the plain
    // file) and announces the size (321). When neither file opens nothing is announced and
    // IsOpen() is false.
    CFrontFileHost(const std::string& path, int player);
    virtual ~CFrontFileHost();

    // 0: not this transfer's event; 3: a chunk went out; 1: the transfer is over: the last chunk
    // was acknowledged (an update of the lobby (8) is queued here), or the receiver could not
    // take the file.
    virtual int SendFileChunk(CVQEvent* event);

    // "<path>.bz2" from "<path>.vqg", unless a copy at least as new is there. False on failure,
    // after the failure box.
    bool Compress(const std::string& path);
    bool IsCompressed() const { return m_compressed != 0; }
    bool IsOpen() const { return m_file != nullptr; }
    int GetPlayer() const { return m_player; }

private:
    uint8_t m_compressed = 1;
    int32_t m_player = 0;
    UniqueFile m_file;
};

class CFrontFileClient : public CFrontFile {
public:
    CFrontFileClient() = default;
    virtual ~CFrontFileClient() = default;

    // 3 for every 321 and 322 (whoever they are for), 0 for any other event.
    virtual int HandleEvent(CVQEvent* event);
    // "<path>.vqg" from the received "<path>.bz2"; a received file that is no bzip2 stream is the
    // game file itself (the host could not compress). False on failure, after the failure box;
    // the old game file and the received file stay then.
    bool Decompress(const std::string& path);
    // A chunk or announcement is being received.
    bool IsReceiving() const { return m_file != nullptr; }

private:
    // The acknowledgement of an announcement or chunk; with `failed` it tells the host that this
    // machine cannot take the file, so that its transfer ends and a later request starts anew.
    void Acknowledge(bool failed = false) const;
    void Finish();

    UniqueFile m_file;
    std::string m_filePath;  // the game path of the received file, "<P>.bz2"
};

// Shows the text of the key in a message box of the interface's window list, which owns it.
void ShowFrontEndMessage(const char* key);
