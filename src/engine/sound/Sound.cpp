/*
 * Loads wave files into mixer buffers and plays them as the game's sound effects. Load fills the
 * next row of a table and points a slot number at it; Play takes the slot, while the control
 * methods take the row. A row may hold several copies of its buffer so that one effect can overlap
 * itself, and a record for each copy lets Resume restart what Pause stopped. One lock guards these
 * tables, since the main thread loads while the timer thread plays. Start-up creates the player,
 * loads the built-in sounds and then applies the volume setting.
 */
#include "engine/sound/Sound.h"

#include "core/DiskFile.h"
#include "core/Random.h"
#include "core/Text.h"
#include "engine/sound/WaveFile.h"
#include "platform/MessageBox.h"
#include "platform/NamedMutex.h"
#include "platform/SoundDevice.h"
#include "platform/SoundMixer.h"
#include "shell/Settings.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

CDirectSound* g_sound = nullptr;

namespace {

// Owns the player; g_sound is a bare pointer to the same object.
std::unique_ptr<CDirectSound> g_soundOwner;

// A wave file larger than the largest buffer with room for its headers is not read at all.
constexpr int32_t kWaveFileMaxBytes = static_cast<int32_t>(kSoundBufferMaxBytes) + 65536;

// Buffer volume of a player volume: volume - 10,000, kept inside int (the mixer refuses
// anything outside -10,000 .. 0 as the device did).
int BufferVolume(int volume) {
    // A player volume of 7,500 becomes -2,500. The subtraction is done in long long so that a very
    // low volume cannot overflow.
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(volume) - CSound::kFullVolume, INT_MIN, INT_MAX));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CSound

void CSound::PlayOneOf5(int slot0, int slot1, int slot2, int slot3, int slot4) {
    const int slots[] = {slot0, slot1, slot2, slot3, slot4};
    // A slot number passed more than once is drawn correspondingly more often.
    PlayDefault(slots[VQRand() % 5]);
}

void CSound::PlayOneOf4(int slot0, int slot1, int slot2, int slot3) {
    const int slots[] = {slot0, slot1, slot2, slot3};
    PlayDefault(slots[VQRand() % 4]);
}

void CSound::PlayOneOf3(int slot0, int slot1, int slot2) {
    const int slots[] = {slot0, slot1, slot2};
    PlayDefault(slots[VQRand() % 3]);
}

void CSound::PlayOneOf2(int slot0, int slot1) {
    const int slots[] = {slot0, slot1};
    PlayDefault(slots[VQRand() % 2]);
}

// Plays once, without looping, at the stored player volume.
void CSound::PlayDefault(int slot) { Play(slot, 0, GetVolume(), kDefaultPan); }

// Relaxed order is enough because no other data is published along with this value.
void CSound::SetVolume(int value) { m_volume.store(value, std::memory_order_relaxed); }

// ---------------------------------------------------------------------------------------------
// CDirectSound

CDirectSound::CDirectSound() : CDirectSound(CSoundDevice::Open()) {}

CDirectSound::CDirectSound(std::unique_ptr<CSoundDevice> device) : m_directSound(std::move(device)) {
    // Borrowed from the device that m_directSound owns. Without a device it stays null, loads fail
    // and no row gets a buffer, which is why the methods below test the buffer and not the mixer.
    m_mixer = m_directSound ? &m_directSound->GetMixer() : nullptr;
    for (std::string& name : m_rowNames) name = "empty";
    // A slot with no row is silent: Play returns on it until a Load succeeds.
    std::fill(std::begin(m_slotToRow), std::end(m_slotToRow), kNoRow);
}

// This body runs before the members are destroyed, so the device and its mixer still exist while
// the buffers are released.
CDirectSound::~CDirectSound() {
    if (!m_mixer) return;
    for (auto& copies : m_buffers)
        for (SoundBufferId id : copies)
            if (id) m_mixer->ReleaseBuffer(id);
}

SoundBufferId CDirectSound::CreateWaveBuffer(const char* path, [[maybe_unused]] int copies) {
    // Every buffer is mixed in software; the copies flag chose the placement on the device
    // the game was written for and changes nothing here.
    CDiskFile file;
    if (!file.OpenRead(path)) return 0;
    const int32_t size = file.GetSize();
    // The upper limit is checked before the vector is sized, so an oversized file costs no memory.
    if (file.HasError() || size <= 0 || size > kWaveFileMaxBytes) return 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!file.Read(bytes.data(), bytes.size())) return 0;
    file.Close();

    SWaveChunks chunks;
    if (!ParseWaveFile(bytes.data(), bytes.size(), chunks)) return 0;
    // Tested only after the file has parsed, so the error box appears for a wave that could have
    // been played, not for a missing or broken file, and at most once per player.
    if (!m_mixer) {
        if (!m_errorShown) {
            ShowMessageBox(g_text.Lookup("ERROR_SOUND_NAME"), g_text.Lookup("ERROR_SOUND_DESC"),
                           EMessageBoxButtons::Ok, 0);
            m_errorShown = true;
        }
        return 0;
    }
    return m_mixer->CreateBuffer(chunks.format, bytes.data() + chunks.dataOffset, chunks.dataSize);
}

bool CDirectSound::Load(int slot, const char* path, int copies) {
    // Names of kRowNameSize characters or more are refused, leaving room for a terminating zero
    // within that size.
    if (!path || slot < 0 || slot >= kSlots || std::strlen(path) >= kRowNameSize) return false;
    std::unique_lock lock(m_lock);
    // Rows are only ever added: Unload does not lower the count, so an unloaded row is not filled
    // again.
    if (m_rowCount >= kRows) return false;
    const int row = m_rowCount;
    int source = kNoRow;
    // The buffer test keeps unloaded rows and names left by failed loads from being taken as a
    // source.
    for (int r = 0; r < kRows && source == kNoRow; ++r)
        if (m_buffers[0][r] != 0 && m_rowNames[r] == path) source = r;
    m_rowNames[row] = path;
    if (source != kNoRow) {
        // The wave is shared with the row that has it; the file is not read again.
        m_buffers[0][row] = m_mixer->DuplicateBuffer(m_buffers[0][source]);
    } else {
        // Loads happen on the main thread only; the lock is let go so that the timer thread
        // can play while the file is read (or the error box is up).
        lock.unlock();
        const SoundBufferId buffer = CreateWaveBuffer(path, copies);
        lock.lock();
        // The row count has not been raised, so the next Load reuses this row and overwrites its
        // name. The slot keeps whatever row it had.
        if (buffer == 0) return false;
        m_buffers[0][row] = buffer;
    }
    m_copyState[0][row] = {};
    // Only the value 1 asks for overlapping copies; with any other the row has the single buffer
    // in copy 0.
    if (copies == 1) {
        for (int copy = 1; copy < kCopies; ++copy) {
            m_buffers[copy][row] = m_buffers[0][row] ? m_mixer->DuplicateBuffer(m_buffers[0][row]) : 0;
            m_copyState[copy][row] = {};
        }
    }
    // The slot turns to the new row only once its buffers are in place, so a Play during the file
    // read still finds the old sound. Loading a slot again leaves the earlier row and its buffers
    // loaded.
    m_slotToRow[slot] = row;
    ++m_rowCount;
    return true;
}

// Slots that point at the row are not reset; Play finds copy 0 empty and stays silent.
void CDirectSound::Unload(int row) {
    std::lock_guard lock(m_lock);
    if (!IsRow(row) || m_buffers[0][row] == 0) return;
    const int copies = CopiesOf(row);
    for (int copy = 0; copy < copies; ++copy) {
        if (m_buffers[copy][row]) m_mixer->ReleaseBuffer(m_buffers[copy][row]);
        m_buffers[copy][row] = 0;
    }
}

void CDirectSound::Play(int slot, int loop, int volume, int pan) {
    std::lock_guard lock(m_lock);
    if (slot < 0 || slot >= kSlots) return;
    const int row = m_slotToRow[slot];
    if (row == kNoRow || m_buffers[0][row] == 0) return;
    int chosen = 0;
    if (CopiesOf(row) == kCopies) {
        // The first copy that is not sounding; copy 0 restarts when all are busy.
        for (int copy = 0; copy < kCopies; ++copy) {
            if ((m_mixer->GetStatus(m_buffers[copy][row]) & (kSoundStatusPlaying | kSoundStatusLooping)) == 0) {
                chosen = copy;
                break;
            }
        }
    }
    const SoundBufferId buffer = m_buffers[chosen][row];
    m_mixer->SetVolume(buffer, BufferVolume(volume));
    m_mixer->SetPan(buffer, pan);
    // Rewinds first, since the chosen copy may be a busy copy 0 or one stopped partway through.
    m_mixer->SetCurrentPosition(buffer, 0);
    m_mixer->Play(buffer, loop == 1);
    // Remembers whether the copy loops, because Resume has no other source for that. Only a loop
    // value of exactly 1 counts as looping.
    m_copyState[chosen][row] = {kCopyStarted, static_cast<uint8_t>(loop == 1 ? 1 : 0)};
}

void CDirectSound::Stop(int row) {
    std::lock_guard lock(m_lock);
    if (!IsRow(row) || m_buffers[0][row] == 0) return;
    // Covers every possible copy, so the buffer test is needed to pass over those that a
    // single-buffer row does not have.
    for (int copy = 0; copy < kCopies; ++copy)
        if (m_buffers[copy][row]) m_mixer->Stop(m_buffers[copy][row]);
}

void CDirectSound::Pause(int row) {
    std::lock_guard lock(m_lock);
    if (!IsRow(row) || m_buffers[0][row] == 0) return;
    const int copies = CopiesOf(row);
    for (int copy = 0; copy < copies; ++copy) {
        const SoundBufferId buffer = m_buffers[copy][row];
        if (m_mixer->GetStatus(buffer) & (kSoundStatusPlaying | kSoundStatusLooping)) {
            m_mixer->Stop(buffer);
            // Only the state changes; the looping flag from Play is kept for Resume.
            m_copyState[copy][row].state = kCopyPaused;
        } else {
            // A copy that was already silent is marked idle, so that Resume on a row with copies
            // does not start it.
            m_copyState[copy][row].state = kCopyIdle;
        }
    }
}

// Unlike Play, this sets no position, volume or pan; it only starts buffers again.
void CDirectSound::Resume(int row) {
    std::lock_guard lock(m_lock);
    if (!IsRow(row) || m_buffers[0][row] == 0) return;
    if (CopiesOf(row) == kCopies) {
        for (int copy = 0; copy < kCopies; ++copy) {
            const SCopyRecord& record = m_copyState[copy][row];
            if (record.state == kCopyPaused) m_mixer->Play(m_buffers[copy][row], record.looping != 0);
        }
        return;
    }
    // A single buffer is started whatever its state, but it loops only if it was paused while
    // looping.
    const SCopyRecord& record = m_copyState[0][row];
    m_mixer->Play(m_buffers[0][row], record.looping != 0 && record.state == kCopyPaused);
}

void CDirectSound::SetFrequency(int row, int hertz) {
    std::lock_guard lock(m_lock);
    if (!IsRow(row) || m_buffers[0][row] == 0) return;
    // Out-of-range values are moved to the nearest limit instead of being refused.
    const auto frequency = static_cast<uint32_t>(std::clamp(hertz, kFrequencyMin, kFrequencyMax));
    for (int copy = 0; copy < kCopies; ++copy)
        if (m_buffers[copy][row]) m_mixer->SetFrequency(m_buffers[copy][row], frequency);
}

void CDirectSound::SetPan(int row, int pan) {
    std::lock_guard lock(m_lock);
    if (!IsRow(row) || m_buffers[0][row] == 0) return;
    // Clamped here, whereas Play hands its pan to the mixer unchanged.
    const int clamped = std::clamp(pan, kSoundPanLeft, kSoundPanRight);
    for (int copy = 0; copy < kCopies; ++copy)
        if (m_buffers[copy][row]) m_mixer->SetPan(m_buffers[copy][row], clamped);
}

void CDirectSound::SetVolume(int setting) {
    // Turns a setting of 0 to 100 into a player volume of 0 to 10,000. A setting of 75 is stored
    // as 7,500, and the loaded buffers get -2,500.
    const int volume = static_cast<int>(std::clamp<long long>(static_cast<long long>(setting) * 100, INT_MIN, INT_MAX));
    std::lock_guard lock(m_lock);
    // The stored value serves later PlayDefault calls; the loop below brings the buffers already
    // loaded to the same level.
    CSound::SetVolume(volume);
    const int bufferVolume = std::clamp(volume, 0, kFullVolume) - kFullVolume;
    for (int row = m_rowCount - 1; row >= 0; --row) {
        if (m_buffers[0][row] == 0) continue;
        const int copies = CopiesOf(row);
        for (int copy = 0; copy < copies; ++copy) m_mixer->SetVolume(m_buffers[copy][row], bufferVolume);
    }
}

// Changes only the buffers, not the stored player volume, so the level lasts until SetVolume is
// called or Play sets a new volume on the copy it picks.
void CDirectSound::SetRowVolume(int row, int volume) {
    std::lock_guard lock(m_lock);
    if (!IsRow(row) || m_buffers[0][row] == 0) return;
    const int bufferVolume = std::clamp(volume, 0, kFullVolume) - kFullVolume;
    for (int copy = 0; copy < kCopies; ++copy)
        if (m_buffers[copy][row]) m_mixer->SetVolume(m_buffers[copy][row], bufferVolume);
}

// One sounding copy is enough for the row to count as playing.
bool CDirectSound::IsPlaying(int row) {
    std::lock_guard lock(m_lock);
    if (!IsRow(row) || m_buffers[0][row] == 0) return false;
    const int copies = CopiesOf(row);
    for (int copy = 0; copy < copies; ++copy)
        if (m_mixer->GetStatus(m_buffers[copy][row]) & (kSoundStatusPlaying | kSoundStatusLooping)) return true;
    return false;
}

// Even these simple readers take the lock, since a Load may be changing the tables on another
// thread.
int CDirectSound::GetRowCount() const {
    std::lock_guard lock(m_lock);
    return m_rowCount;
}

int CDirectSound::GetSlotRow(int slot) const {
    std::lock_guard lock(m_lock);
    return slot >= 0 && slot < kSlots ? m_slotToRow[slot] : kNoRow;
}

std::string CDirectSound::GetRowName(int row) const {
    std::lock_guard lock(m_lock);
    // Returned by value, so the caller's string stays valid after the lock is released and the row
    // changes.
    return IsRow(row) ? m_rowNames[row] : std::string();
}

SoundBufferId CDirectSound::GetBuffer(int copy, int row) const {
    std::lock_guard lock(m_lock);
    return copy >= 0 && copy < kCopies && IsRow(row) ? m_buffers[copy][row] : 0;
}

int CDirectSound::GetCopyState(int copy, int row) const {
    std::lock_guard lock(m_lock);
    return copy >= 0 && copy < kCopies && IsRow(row) ? m_copyState[copy][row].state : kCopyIdle;
}

bool CDirectSound::GetCopyLooping(int copy, int row) const {
    std::lock_guard lock(m_lock);
    return copy >= 0 && copy < kCopies && IsRow(row) && m_copyState[copy][row].looping != 0;
}

// ---------------------------------------------------------------------------------------------
// Start-up and shutdown

std::string StartupSoundPath(const SStartupSound& sound) { return std::string("sfx\\wave\\") + sound.name + ".wav"; }

void LoadStartupSounds(CSound& sound) {
    // The result of each load is ignored: a file that fails leaves its slot without a sound and
    // the rest still load.
    for (const SStartupSound& entry : kStartupSounds)
        sound.Load(entry.slot, StartupSoundPath(entry).c_str(), entry.copies);
}

void CreateSoundPlayer() {
    DeleteSoundPlayer();
    g_soundOwner = std::make_unique<CDirectSound>();
    g_sound = g_soundOwner.get();
    LoadStartupSounds(*g_sound);
    // Comes after the loads because SetVolume reaches only rows that exist by then. Without
    // settings, full volume is used.
    g_sound->SetVolume(g_settings ? g_settings->GetSoundVolume() : 100);
}

void DeleteSoundPlayer() {
    // Declared outside the block so that the player is destroyed after the mutex is released, and
    // a waiting timer tick is not held up by the cleanup.
    std::unique_ptr<CDirectSound> player;
    {
        const NamedMutexHandle patternMutex = GetNamedMutex("PatternPlayer Mutex");
        std::unique_lock<CNamedMutex> lock;
        // A tick holds this mutex for its whole walk, so once it is acquired no tick is still
        // using the old player, and later ones find g_sound null. If no mutex could be had, the
        // player is removed without it.
        if (patternMutex) lock = std::unique_lock<CNamedMutex>(*patternMutex);
        player = std::move(g_soundOwner);
        g_sound = nullptr;
    }
}
