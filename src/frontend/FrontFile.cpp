/*
 * Moves a game file from the host to a joining player, one step per acknowledgement. The host's
 * constructor picks the packed or the plain file, measures it and announces its size; no chunk
 * leaves before the receiver answers. The client answers by opening a file for writing, then
 * writes and acknowledges chunk after chunk. It acknowledges the last chunk only after closing the
 * file and running the unpacking, so the host's closing lobby update comes after both.
 */
#include "frontend/FrontFile.h"

#include "core/Diagnostics.h"
#include "core/Identity.h"
#include "core/Text.h"
#include "engine/widgets/NiceMsgBox.h"
#include "events/EventCatalogue.h"
#include "events/EventClasses.h"
#include "events/EventRecords.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "platform/DataPath.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// Both extensions are four characters long. The receiving side relies on this when it cuts four
// characters off a name to swap one for the other.
constexpr const char* kCompressedExtension = ".bz2";
constexpr const char* kGameExtension = ".vqg";
// A character array without a terminating zero, so sizeof gives exactly the three bytes to
// compare.
constexpr char kBzipMagic[] = {'B', 'Z', 'h'};

void FileNetNote(const char* text, long long a, long long b) {
    CNetlogLock lock;
    LogNet(text, a, b);
}

int LocalPlayer() { return g_network ? g_network->GetLocalPlayerNumber() : 0; }

void SendFileEventOnly(std::unique_ptr<CVQEvent> event) { CVQEvent::SendNow(std::move(event)); }

// The file's size, the position left at its start; -1 when it cannot be measured.
long long MeasureFile(std::FILE* file) {
    // -1 stands for failure because 0 is a valid result, the size of an empty file.
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return -1;
    return size;
}

// A file that does not open or holds fewer than three bytes gives false, so Decompress treats it
// as a plain game file.
bool StartsWithBzipMagic(const std::string& gamePath) {
    UniqueFile file(OpenDataFile(gamePath, "rb"));
    std::array<char, sizeof kBzipMagic> head{};
    return file && std::fread(head.data(), 1, head.size(), file.get()) == head.size() &&
           std::memcmp(head.data(), kBzipMagic, head.size()) == 0;
}

// The folders above a file to be written, made where missing ("scenarios\save games" on a
// machine that never saved a game).
void MakeParentFolders(const std::string& gamePath) {
    // The last part is the file's own name and is left out. "scenarios\save games\a.bz2" makes
    // "scenarios" first and then "scenarios\save games", since a folder needs its parent.
    const std::vector<std::string> parts = SplitDataPath(gamePath);
    std::string folder;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        folder += (i ? "\\" : "") + parts[i];
        if (!DataFolderExists(folder)) CreateDataFolder(folder);
    }
}

}  // namespace

void SFileCloser::operator()(std::FILE* file) const {
    if (file) std::fclose(file);
}

void ShowFrontEndMessage(const char* key) {
    // The interface's window list owns the box from here on.
    std::make_unique<CMessageBox>(g_text.Lookup(key), 0).release();
}

// `size` is written only when the file opens; otherwise the caller's variable keeps its old value.
// With seed 10, the bytes 0x01 and 0xFF add 1 and -1, and the result is 10 again.
std::optional<int32_t> GameFileChecksum(const std::string& gamePath, int32_t seed, int32_t* size) {
    UniqueFile file(OpenDataFile(gamePath, "rb"));
    if (!file) return std::nullopt;
    uint32_t sum = static_cast<uint32_t>(seed);
    uint32_t count = 0;
    std::array<uint8_t, kBzipBlockSize> block{};
    for (size_t read; (read = std::fread(block.data(), 1, block.size(), file.get())) > 0;) {
        // Each byte counts as a signed 8-bit value; the sum wraps in 32 bits.
        for (size_t i = 0; i < read; ++i) sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(block[i])));
        count += static_cast<uint32_t>(read);
    }
    if (size) *size = static_cast<int32_t>(count);
    return static_cast<int32_t>(sum);
}

// ---- The host's side -------------------------------------------------------------------------------------

CFrontFileHost::CFrontFileHost(const std::string& path, int player) : m_player(player) {
    if (!Compress(path)) {
        m_compressed = 0;
        m_path = path + kGameExtension;
    }
    m_file.reset(OpenDataFile(m_path, "rb"));
    // A second way to the plain file: packing reported success, yet the packed copy does not open.
    if (!m_file && m_compressed) {
        m_compressed = 0;
        m_path = path + kGameExtension;
        m_file.reset(OpenDataFile(m_path, "rb"));
    }
    const long long size = m_file ? MeasureFile(m_file.get()) : -1;
    if (size < 0 || size > kMaxTransferBytes) {
        // Nothing a receiver could take: no announcement, and the lobby drops the transfer.
        m_file.reset();
        FileNetNote("Cannot send the game file to player %lld (%lld bytes)\n", player, size);
        ShowFrontEndMessage("BZIP_COMPRESSION_FAILED");
        return;
    }
    // The cast loses nothing, as the size is at most 512 MiB here.
    m_size = static_cast<int32_t>(size);
    CVQInitPacketEventData record;
    record.header = {_CVQEVT_INIT_PACKET_, {}, g_everyoneID};
    record.player = player;
    record.size = m_size;
    SendFileEventOnly(std::make_unique<CVQRawEvent>(EEventClass::CVQInitPacketEvent, EncodeRecord(record)));
}

CFrontFileHost::~CFrontFileHost() = default;

// Sets m_path only on success; after a failure the constructor puts the plain file's name there
// itself.
bool CFrontFileHost::Compress(const std::string& path) {
    const std::string source = path + kGameExtension;
    const std::string target = path + kCompressedExtension;
    // A copy made after the game file's last change is the same file: it is sent as it is.
    const bool current = DataFileExists(source) && DataFileExists(target) &&
                         FileIsNewer(target.c_str(), source.c_str());
    if (!current && !CompressGameFile(m_bzip, source.c_str(), target.c_str(), 9)) {
        ShowFrontEndMessage("BZIP_COMPRESSION_FAILED");
        return false;
    }
    m_path = target;
    return true;
}

int CFrontFileHost::SendFileChunk(CVQEvent* event) {
    if (!event || event->GetType() != _CVQEVT_PACKET_RECIVED_) return kEventNotHandled;
    CVQIntData ack;
    // The answer holds the player's number, with the failure flag possibly set on top. The flag is
    // masked off before comparing, so that each running transfer picks out its own player's
    // answers, failed ones included.
    if (!DecodeRecord(event->GetData(), ack) || (ack.value & ~kTransferFailedFlag) != m_player) return kEventNotHandled;
    if (ack.value & kTransferFailedFlag) {
        FileNetNote("Player %lld cannot take the game file; its transfer ends at %lld bytes\n", m_player, m_transferred);
        return kEventHandledDelete;
    }
    // This answer belongs to the last chunk. A file of 5,000 bytes goes out as 2,048, 2,048 and
    // 904 on the first three answers, and the fourth finds 5,000 of 5,000 sent.
    if (m_transferred >= m_size) {
        g_scheduler.Push(std::make_unique<CVQGenericEvent>(_CVQEVT_UPDATE_PLAYERS_, g_everyoneID), true);
        return kEventHandledDelete;
    }
    const int32_t length = std::min(kTransferChunkBytes, m_size - m_transferred);
    CVQPacketEventData record;
    record.header = {_CVQEVT_PACKET_, {}, g_everyoneID};
    record.player = m_player;
    // A short read sends zeros in place of what was lost: the receiver still gets its size.
    record.chunk.assign(static_cast<size_t>(length), 0);
    if (m_file) (void)std::fread(record.chunk.data(), 1, record.chunk.size(), m_file.get());
    // Counts the bytes sent, not the bytes read, so that the total stays in step with the
    // receiver's even after a short read.
    m_transferred += length;
    const CVQRawEvent chunk(EEventClass::CVQPacketEvent, EncodeRecord(record));
    CVQNetEvent wrapped(chunk);
    SendEventToPlayer(wrapped, m_player);
    return kEventConsumed;
}

// ---- The receiving side ----------------------------------------------------------------------------------

int CFrontFileClient::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const int type = event->GetType();
    if (type == _CVQEVT_INIT_PACKET_) {
        CVQInitPacketEventData record;
        if (!DecodeRecord(event->GetData(), record) || record.player != LocalPlayer()) return kEventConsumed;
        // The size comes from the network, so it is checked before anything on this machine
        // changes.
        if (record.size < 0 || record.size > kMaxTransferBytes) {
            FileNetNote("Ignored a game file announced with %lld bytes (player %lld)\n", record.size, record.player);
            return kEventConsumed;
        }
        const std::string name = g_frontEnd ? g_frontEnd->GetGameName() : std::string();
        // Something must be left once the four-character extension is cut off. The empty name of a
        // missing front end stops here too, which is why g_frontEnd can be used unchecked below.
        if (name.size() <= 4) {
            FileNetNote("Ignored a game file of %lld bytes for player %lld: none was asked for\n", record.size,
                    record.player);
            return kEventConsumed;
        }
        // Closes what an earlier, unfinished transfer left open before the same path may be opened
        // again.
        m_file.reset();
        m_filePath = name.substr(0, name.size() - 4) + kCompressedExtension;
        // A path that is turned down leaves m_file null and so ends in the same failure answer as
        // a file that cannot be opened.
        if (IsSafeDataPath(m_filePath)) {
            MakeParentFolders(m_filePath);
            m_file.reset(OpenDataFile(m_filePath, "wb"));
        }
        m_size = record.size;
        m_transferred = 0;
        // With the name emptied, a repeated announcement stops at the length check above until a
        // new name is set.
        g_frontEnd->SetGameName(std::string());
        if (!m_file) {
            // Nothing could take the chunks: the host ends the transfer, and the next announcement
            // asks again.
            ShowFrontEndMessage("BZIP_DECOMPRESSION_FAILED");
            Acknowledge(true);
            return kEventConsumed;
        }
        Acknowledge();
        return kEventConsumed;
    }
    if (type != _CVQEVT_PACKET_) return kEventNotHandled;
    CVQPacketEventData record;
    if (!DecodeRecord(event->GetData(), record) || record.player != LocalPlayer()) return kEventConsumed;
    // The room left is found by subtraction, so a huge length cannot overflow a sum. With 4,096 of
    // 5,000 bytes received, 904 is accepted and 905 is not. An ignored chunk is not acknowledged,
    // so it does not draw the next one.
    if (!m_file || record.length < 1 || record.length > kTransferChunkBytes ||
        record.length > m_size - m_transferred) {
        FileNetNote("Ignored a game file chunk of %lld bytes at %lld\n", record.length, m_transferred);
        return kEventConsumed;
    }
    m_transferred += record.length;
    std::fwrite(record.chunk.data(), 1, record.chunk.size(), m_file.get());
    // Must come before the acknowledgement, which the host takes as the end of the transfer.
    if (m_transferred == m_size) Finish();
    Acknowledge();
    return kEventConsumed;
}

void CFrontFileClient::Finish() {
    const bool written = std::fflush(m_file.get()) == 0;
    // The file is closed before Decompress opens it again by name, renames it or removes it. From
    // here IsReceiving() is false and a late chunk is ignored.
    m_file.reset();
    InvalidateDataPathCache();
    const std::string path = m_filePath.substr(0, m_filePath.size() - 4);
    if (!written) {
        ShowFrontEndMessage("BZIP_DECOMPRESSION_FAILED");
        return;
    }
    Decompress(path);
}

void CFrontFileClient::Acknowledge(bool failed) const {
    SendFileEventOnly(std::make_unique<CVQIntEvent>(_CVQEVT_PACKET_RECIVED_, g_everyoneID,
                                           LocalPlayer() | (failed ? kTransferFailedFlag : 0)));
}

bool CFrontFileClient::Decompress(const std::string& path) {
    const std::string source = path + kCompressedExtension;
    const std::string target = path + kGameExtension;
    // A host that could not compress sends the game file itself; it replaces the old one whole.
    if (!StartsWithBzipMagic(source)) {
        if (RenameDataFile(source, target)) return true;
    } else if (DecompressGameFile(m_bzip, source.c_str(), target.c_str())) {
        // The packed file goes only once the unpacking has succeeded.
        RemoveDataFile(source);
        return true;
    }
    // Reached when the rename fails as well as when the unpacking does.
    ShowFrontEndMessage("BZIP_DECOMPRESSION_FAILED");
    return false;
}
