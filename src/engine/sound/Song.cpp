/*
 * Keeps background music going by drawing MP3 names at random from one of several lists and
 * playing them through a music stream. On each pump Update asks IsDone whether the current song
 * has ended. When a new one is due, PlayNext picks a list, draws a name, checks that the file
 * opens, and then runs Open, Play and SetVolume in that order. The base player holds the stopped,
 * playing and paused states, and CSong adds the lists and a change counter that shows when they
 * were edited.
 */
#include "engine/sound/Song.h"

#include "core/DiskFile.h"
#include "platform/DataPath.h"
#include "platform/MusicStream.h"
#include "shell/Player.h"
#include "shell/Settings.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <thread>

CSong* g_song = nullptr;
std::string g_musicFolder = "music";
uint8_t g_musicOff = 0;
uint8_t g_firstSong = 1;

namespace {

// Owns the player; g_song is a bare pointer to the same object, so the two must change together.
std::unique_ptr<CSong> g_songOwner;

constexpr int kVolumeSilent = -10000;
constexpr int kVolumeFull = 0;
constexpr int kBalanceLeft = -10000;
constexpr int kBalanceRight = 10000;

// Probes the file before PlayNext touches the player, so a missing song leaves the current one and
// the recorded list alone.
bool CanOpenForReading(const std::string& gamePath) {
    std::FILE* file = OpenDataFile(gamePath, "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

int64_t SteadyNow() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

// How long a file of this size plays at 128 kbit/s (16,000 bytes a second), in nanoseconds.
int64_t PlayingTimeOf(const std::filesystem::path& file) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    // A size that cannot be read counts as no playing time, so the silence is over at once.
    if (error) return 0;
    return static_cast<int64_t>(std::min<uintmax_t>(size, uintmax_t{1} << 40) * 1'000'000'000 / 16'000);
}

// Only the low 32 bits of the count are kept, and they change fastest, so separate runs will
// usually draw in different orders.
uint32_t ClockSeed() {
    return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CDXMediaPlayer

CDXMediaPlayer::CDXMediaPlayer(std::unique_ptr<IMusicStream> stream) : m_stream(std::move(stream)) {}

CDXMediaPlayer::~CDXMediaPlayer() = default;

int CDXMediaPlayer::Run() {
    return m_stream && m_stream->Run() ? kMediaOk : kMediaFailed;
}

int CDXMediaPlayer::Open(const char* path, int) {
    // Stop does nothing when the state is already stopped, so the stream is halted here in every
    // case before its file is dropped.
    if (m_stream) m_stream->Halt();
    Stop();
    m_loaded = false;
    if (!m_stream || !path) return kMediaFailed;
    m_stream->Unload();
    // A path that does not resolve gets a silence of zero length below, so IsDone answers true on
    // its first call after Play.
    const auto file = ResolveDataPath(path);
    m_loaded = file && m_stream->Load(*file);
    // A file that does not decode is silent for as long as it would have played, so that a
    // list of that one song does not reopen it on every pump.
    if (!m_loaded) m_silenceEnd = SteadyNow() + (file ? PlayingTimeOf(*file) : 0);
    return m_loaded ? kMediaOk : kMediaFailed;
}

int CDXMediaPlayer::Play(bool wait) {
    int result = kMediaOk;
    if (m_state == kStopped || m_state == kPaused) {
        result = Run();
        // Set even when Run failed: IsDone answers false in any other state, so the silence
        // standing in for a bad file would never be seen to end.
        m_state = kPlaying;
    }
    if (wait) {
        // Without a loaded file no end would ever come.
        while (m_stream && m_loaded && !IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return result;
}

void CDXMediaPlayer::Stop() {
    if (m_state != kPlaying && m_state != kPaused) return;
    if (m_stream) m_stream->Halt();
    m_state = kStopped;
}

int CDXMediaPlayer::TogglePause() {
    // Toggling from stopped starts playback just as resuming from a pause does.
    if (m_state == kStopped || m_state == kPaused) {
        const int result = Run();
        m_state = kPlaying;
        return result;
    }
    m_state = kPaused;
    if (m_stream) m_stream->Pause();
    return m_stream ? kMediaOk : kMediaFailed;
}

int CDXMediaPlayer::PutVolume(int volume) {
    if (volume < kVolumeSilent || volume > kVolumeFull) return kMediaInvalidArgument;
    // Stored before the stream is tested, so GetVolume returns the new value even when there is no
    // output and the answer is kMediaFailed.
    m_volume = volume;
    if (!m_stream) return kMediaFailed;
    m_stream->SetVolume(MusicVolumeFromDecibels(volume));
    return kMediaOk;
}

int CDXMediaPlayer::GetVolume(int& volume) {
    volume = m_volume;
    return kMediaOk;
}

int CDXMediaPlayer::PutBalance(int balance) {
    if (balance < kBalanceLeft || balance > kBalanceRight) return kMediaInvalidArgument;
    m_balance = balance;
    if (!m_stream) return kMediaFailed;
    int left = 0;
    int right = 0;
    MusicLevelsFromBalance(balance, left, right);
    m_stream->SetChannelLevels(left, right);
    return kMediaOk;
}

int CDXMediaPlayer::GetBalance(int& balance) {
    balance = m_balance;
    return kMediaOk;
}

// A loaded file ends when the stream says so, an undecoded one when the clock passes m_silenceEnd.
// Without a stream the answer stays false, so Update then starts songs only from the stopped state
// or after a list change.
bool CDXMediaPlayer::IsDone() {
    if (m_state != kPlaying || !m_stream) return false;
    if (m_loaded && !m_stream->TakeFinished()) return false;
    if (!m_loaded && SteadyNow() < m_silenceEnd) return false;
    // The end of the file stops the stream but leaves the state at playing.
    m_stream->Halt();
    return true;
}

// ---------------------------------------------------------------------------------------------
// CSong

CSong::CSong() : CSong(OpenMusicStream(), ClockSeed()) {}

CSong::CSong(std::unique_ptr<IMusicStream> stream, uint32_t seed)
    : CDXMediaPlayer(std::move(stream)), m_random(seed) {}

CSong::~CSong() = default;

void CSong::Update() {
    const bool listChanged = ChooseList() != m_songList || m_listChanges != m_songListChanges;
    if (IsDone() || GetState() == kStopped || (!IsLoaded() && GetState() == kPlaying && listChanged))
        PlayNext();
}

// Scenario songs win even while no game runs; only after them does a missing player select the
// lobby list.
int CSong::ChooseList() const {
    if (HasScenarioSongs()) return kScenarioList;
    if (!g_player) return kLobbyList;
    return g_player->GetWarSummary() != 0 ? kWarList : kPeaceList;
}

void CSong::PlayNext() {
    if (g_musicOff == 1) return;
    const int chosen = ChooseList();
    const std::vector<std::string>& list = m_songLists[static_cast<size_t>(chosen)];
    // An empty list starts nothing; no other list is tried in its place.
    if (list.empty()) return;
    // The cast comes before the remainder, so the index cannot be negative. With 12 names, a draw
    // of 31 gives index 7.
    size_t k = static_cast<size_t>(m_random.Next()) % list.size();
    if (g_firstSong) {
        // Cleared before the file is checked, so the first name gets this one chance even if its
        // file is missing.
        g_firstSong = 0;
        k = 0;
    }
    const std::string path = g_musicFolder + "/" + list[k] + ".mp3";
    if (!CanOpenForReading(path)) return;
    // Recorded only once the file is known to open; Update compares against these two values.
    m_songList = chosen;
    m_songListChanges = m_listChanges;
    Open(path.c_str(), 0);
    Play(false);
    SetVolume(g_settings ? g_settings->GetMusicVolume() : 100);
}

int CSong::SetVolume(int setting) {
    // Worked in long long so that an extreme setting cannot overflow. Setting 80 gives -1,000, and
    // 0 gives -5,000, which becomes silence. A setting of 120 gives 1,000, which PutVolume
    // refuses, keeping the earlier volume, though 1,000 is still returned.
    const long long wide = static_cast<long long>(setting) * 50 - 5000;
    int value = static_cast<int>(std::clamp<long long>(wide, INT_MIN, INT_MAX));
    if (value <= -5000) value = kVolumeSilent;
    PutVolume(value);
    return value;
}

bool CSong::LoadList(int index, std::string_view fileName) {
    // Both tests come before the clearing, so a refused call leaves the list and the counter
    // untouched.
    if (index < 0 || index >= kListCount || !IsSongListNameInMusicFolder(fileName)) return false;
    std::vector<std::string>& list = m_songLists[static_cast<size_t>(index)];
    list.clear();
    ++m_listChanges;
    const std::string path = g_musicFolder + "\\" + std::string(fileName);
    CDiskFile file;
    if (file.OpenRead(path.c_str())) {
        // One byte more than a name may hold tells a longer line, which is skipped.
        char line[kMaxNameLength + 2];
        while (!file.HasError()) {
            // A ReadLine result of 0 wraps to a huge length and is dropped by the upper bound.
            // Names shorter than three characters are dropped too.
            const size_t length = static_cast<size_t>(file.ReadLine(line) - 1);
            if (length < 3 || length > kMaxNameLength) continue;
            list.emplace_back(line, length);
        }
    }
    // The loop stops only on the file's error state, so that is its normal way out and is cleared
    // here. A file that did not open still answers true, and ChangeScenarioSongs then draws from
    // an ordinary list.
    file.ClearError();
    return true;
}

void CSong::ClearList(int index) {
    if (index < 0 || index >= kListCount) return;
    m_songLists[static_cast<size_t>(index)].clear();
    ++m_listChanges;
}

const std::vector<std::string>& CSong::GetList(int index) const {
    // Static, so the reference handed out for a bad index stays valid after the return.
    static const std::vector<std::string> kNone;
    return index >= 0 && index < kListCount ? m_songLists[static_cast<size_t>(index)] : kNone;
}

// ---------------------------------------------------------------------------------------------
// Names, start-up and the change-songs event

bool IsSongListNameInMusicFolder(std::string_view name) {
    if (name.empty() || name.size() > CSong::kMaxNameLength) return false;
    if (name.front() == '/' || name.front() == '\\') return false;  // absolute
    for (const char c : name)
        if (c == ':' || static_cast<unsigned char>(c) < 0x20) return false;  // drive letters, control codes
    // Takes one folder part per pass. "scen\..\a.txt" fails on its second part, while "a..b.txt"
    // passes because ".." must be the whole part. Only the last part may not be empty or ".".
    for (std::string_view rest = name;;) {
        const size_t end = rest.find_first_of("/\\");
        const std::string_view part = rest.substr(0, end);
        if (part == "..") return false;
        if (end == std::string_view::npos) return !part.empty() && part != ".";
        rest.remove_prefix(end + 1);
    }
}

void CreateMusicPlayer() {
    CreateMusicPlayer(OpenMusicStream(), ClockSeed());
}

void CreateMusicPlayer(std::unique_ptr<IMusicStream> stream, uint32_t seed) {
    DeleteMusicPlayer();
    auto song = std::make_unique<CSong>(std::move(stream), seed);
    song->LoadList(CSong::kLobbyList, "lobby.txt");
    song->LoadList(CSong::kWarList, "war.txt");
    song->LoadList(CSong::kPeaceList, "peace.txt");
    // Runs before g_song is set, so PlayNext must work from its own members and not through that
    // pointer.
    song->PlayNext();
    g_songOwner = std::move(song);
    g_song = g_songOwner.get();
}

void DeleteMusicPlayer() {
    // Cleared first, so the global does not point at a player that is being destroyed.
    g_song = nullptr;
    g_songOwner.reset();
}

void ChangeScenarioSongs(std::string_view eventText) {
    if (!g_song) return;
    // With no zero in the text, find returns npos and the limit applies; substr then stops at the
    // end of a shorter text.
    std::string_view name = eventText.substr(0, std::min(eventText.find('\0'), CSong::kMaxEventTextLength));
    if (g_song->LoadList(CSong::kScenarioList, name)) g_song->PlayNext();
}
