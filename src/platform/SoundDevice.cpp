#include "platform/SoundDevice.h"

#include "platform/AudioOutput.h"
#include "platform/SoundMixer.h"

CSoundDevice::CSoundDevice(std::unique_ptr<CSoundMixer> mixer) : m_mixer(std::move(mixer)) {}

std::unique_ptr<CSoundDevice> CSoundDevice::Open(const char* driverName) {
    if (!AcquireAudioOutput(driverName)) return nullptr;
    auto mixer = std::make_unique<CSoundMixer>(kAudioOutputRate);
    AddEffectsMixer(mixer.get());
    return std::unique_ptr<CSoundDevice>(new CSoundDevice(std::move(mixer)));
}

CSoundDevice::~CSoundDevice() {
    // Once it has left, the device thread no longer reads the mixer, which may then go.
    RemoveEffectsMixer(m_mixer.get());
    ReleaseAudioOutput();
}
