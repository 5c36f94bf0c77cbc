// The sound-effect player g_sound: every short sound of the game (clicks, battle noise, unit
// acknowledgements) is loaded once at start-up under a slot number and played by that number.
// Loaded waves are rows; a row holds one buffer or 64 buffers of the same wave, so that up to
// 64 plays of a frequent sound overlap. The player is used from the main thread and from the
// timer thread (battle ambience), so its state is locked.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class CSoundDevice;
class CSoundMixer;
using SoundBufferId = uint32_t;

// The interface of the player. Volumes are on a scale of 0 (silent) to 10,000 (full); pans
// run from -10,000 (left only) to 10,000 (right only).
class CSound {
public:
    static constexpr int kFullVolume = 10000;
    // The pan that callers pass: the left channel is lowered by 1.28 dB.
    static constexpr int kDefaultPan = 128;

    CSound() = default;
    virtual ~CSound() = default;
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    // Loads a wave file under a slot number; copies 1 gives the row 64 buffers.
    virtual bool Load(int slot, const char* path, int copies) = 0;
    virtual void Unload(int row) = 0;
    // Plays a slot, looping when loop is 1.
    virtual void Play(int slot, int loop, int volume, int pan) = 0;
    // Play one of the slots, chosen by the game's random generator, as PlayDefault does.
    virtual void PlayOneOf5(int slot0, int slot1, int slot2, int slot3, int slot4);
    virtual void PlayOneOf4(int slot0, int slot1, int slot2, int slot3);
    virtual void PlayOneOf3(int slot0, int slot1, int slot2);
    virtual void PlayOneOf2(int slot0, int slot1);
    // Plays a slot once at the effects volume with the default pan.
    virtual void PlayDefault(int slot);
    virtual void Stop(int row) = 0;
    virtual void Pause(int row) = 0;
    virtual void Resume(int row) = 0;
    virtual void SetFrequency(int row, int hertz) = 0;
    virtual void SetPan(int row, int pan) = 0;
    // Stores the value as the effects volume unchanged.
    virtual void SetVolume(int value);
    virtual void SetRowVolume(int row, int volume) = 0;
    virtual bool IsPlaying(int row) = 0;

    // The effects volume that callers hand to Play.
    int GetVolume() const { return m_volume.load(std::memory_order_relaxed); }

protected:
    // Read by the timer thread's battle ambience while the main thread may change it.
    std::atomic<int> m_volume{kFullVolume};
};

// A base with a virtual destructor only; the player derives from it beside CSound.
class CDirectX {
public:
    virtual ~CDirectX() = default;
};

class CDirectSound : public CSound, public CDirectX {
public:
    static constexpr int kRows = 128;
    static constexpr int kCopies = 64;
    static constexpr int kSlots = 256;
    // Row names hold paths of at most 63 characters.
    static constexpr size_t kRowNameSize = 64;
    static constexpr int kNoRow = -1;
    static constexpr int kFrequencyMin = 100;
    static constexpr int kFrequencyMax = 200000;

    // Copy records: 0 idle, 1 started by Play, 2 paused by Pause.
    enum ECopyState { kCopyIdle = 0, kCopyStarted = 1, kCopyPaused = 2 };

    // Opens the default sound device; without one every load fails and nothing plays.
    CDirectSound();
    // Plays through the given device; null is a device that did not open.
    explicit CDirectSound(std::unique_ptr<CSoundDevice> device);
    ~CDirectSound() override;

    bool Load(int slot, const char* path, int copies) override;
    void Unload(int row) override;
    void Play(int slot, int loop, int volume, int pan) override;
    void Stop(int row) override;
    void Pause(int row) override;
    void Resume(int row) override;
    void SetFrequency(int row, int hertz) override;
    void SetPan(int row, int pan) override;
    // The effects volume setting 0 to 100: the effects volume becomes setting x 100 and every
    // loaded buffer takes it at once.
    void SetVolume(int setting) override;
    void SetRowVolume(int row, int volume) override;
    bool IsPlaying(int row) override;

    bool HasDevice() const { return m_directSound != nullptr; }
    // The mixer of the device; null without one.
    CSoundMixer* GetMixer() const { return m_mixer; }
    int GetRowCount() const;
    // The row of a slot number; kNoRow when it was never loaded or is out of range.
    int GetSlotRow(int slot) const;
    std::string GetRowName(int row) const;
    // The buffer of a copy of a row; 0 where nothing is loaded or out of range.
    SoundBufferId GetBuffer(int copy, int row) const;
    int GetCopyState(int copy, int row) const;
    bool GetCopyLooping(int copy, int row) const;

private:
    struct SCopyRecord {
        int state = kCopyIdle;
        uint8_t looping = 0;
    };

    // Reads a wave file and makes one buffer of it; 0 when it cannot. Without a device the
    // first well-formed file shows the sound error box.
    SoundBufferId CreateWaveBuffer(const char* path, int copies);
    static bool IsRow(int row) { return row >= 0 && row < kRows; }
    // 64 for a row whose copy 1 exists, else 1.
    int CopiesOf(int row) const { return m_buffers[1][row] != 0 ? kCopies : 1; }

    std::unique_ptr<CSoundDevice> m_directSound;
    CSoundMixer* m_mixer = nullptr;
    SoundBufferId m_buffers[kCopies][kRows] = {};
    int m_rowCount = 0;
    SCopyRecord m_copyState[kCopies][kRows] = {};
    std::string m_rowNames[kRows];
    int m_slotToRow[kSlots];
    bool m_errorShown = false;  // the sound error box is shown once per player
    mutable std::mutex m_lock;
};

// The player; null before start-up makes it and after the movie page or shutdown deleted it.
extern CDirectSound* g_sound;

// The waves loaded at start-up, in load order: slot number, file name in "sfx\wave" without
// ".wav", and the copies flag.
struct SStartupSound {
    int slot;
    const char* name;
    int copies;
};
inline constexpr int kStartupSoundCount = 37;
inline constexpr SStartupSound kStartupSounds[kStartupSoundCount] = {
    {35, "EMPTY", 1},   {0, "CBA1", 1},     {1, "CBA2", 1},  {2, "CBA3", 1},     {3, "CGFB1", 1},
    {4, "CGFB2", 1},    {5, "CGFB3", 1},    {6, "CGFI1", 1}, {7, "CGFI2", 1},    {8, "CGFI3", 1},
    {9, "CGFP1", 1},    {10, "CGFP2", 1},   {11, "CGFP3", 1}, {34, "CAB1", 1},   {12, "CGFT1", 0},
    {13, "CGFT2", 0},   {14, "CNB1", 0},    {15, "CRI1", 0}, {16, "CRTA", 0},    {17, "CSA1", 0},
    {18, "CSA2", 0},    {19, "GBME", 0},    {20, "GCMI", 0}, {21, "GEC1", 0},    {22, "GFB1", 0},
    {23, "GMWO", 0},    {24, "GSB1", 0},    {25, "GVC1", 0}, {26, "UAFM1", 0},   {27, "UAFS1", 0},
    {28, "UAM1", 0},    {29, "UAS1", 0},    {30, "UNM1", 0}, {31, "UNS1", 0},    {32, "UTFR", 0},
    {33, "UUFB", 0},    {36, "STRREDEP", 0},
};
// "sfx\wave\<name>.wav"
std::string StartupSoundPath(const SStartupSound& sound);
// Loads the start-up waves in their order; a wave that does not load leaves its slot silent.
void LoadStartupSounds(CSound& sound);

// Start-up's part: makes g_sound, loads the start-up waves and hands it the effects volume
// setting of g_settings (full volume without settings).
void CreateSoundPlayer();
// Deletes g_sound and sets it to null. The battle ambience plays on g_sound under
// "PatternPlayer Mutex", so the player is taken away under that mutex.
void DeleteSoundPlayer();
