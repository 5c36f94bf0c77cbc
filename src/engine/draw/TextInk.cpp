#include "engine/draw/TextInk.h"

#include "core/NotedTexts.h"
#include "engine/draw/Image.h"
#include "engine/draw/TextFit.h"
#include "engine/draw/Video.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Per pixel of a picture: the text that wrote it last (by its words and origin, so the same
// text drawn again in its place is no other text), the value it wrote and the frame it did.
struct SLayer {
    int width = 0;
    int height = 0;
    std::vector<uint64_t> owner;
    std::vector<uint32_t> ink;
    std::vector<uint32_t> frame;
    std::vector<uint8_t> shadow;
};

namespace {

// Two texts share fewer pixels than this by a glyph's stray corner, not by being drawn over
// each other.
constexpr int kLeastSharedPixels = 3;
// Names kept for the texts' keys; cleared when full (a report then names a text "?").
constexpr size_t kNamesKept = 20000;

struct SInkRecord {
    std::map<const void*, std::unique_ptr<SLayer>> layers;
    std::unordered_map<uint64_t, std::string> names;
    // Pixels one text wrote over another's in the frame, by the pair.
    std::map<std::pair<uint64_t, uint64_t>, int> shared;
    uint32_t frame = 1;
};

// Never destroyed: pictures held by other statics forget their ink as they go at exit.
SInkRecord& Record() {
    static SInkRecord* const record = new SInkRecord;
    return *record;
}

CNotedTexts& OverlappingTexts() {
    static CNotedTexts texts(64);
    return texts;
}

uint64_t TextKey(const char* text, int x, int y) {
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&](uint64_t byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (const char* p = text; *p; ++p) mix(static_cast<unsigned char>(*p));
    for (int shift = 0; shift < 32; shift += 8) {
        mix((static_cast<uint32_t>(x) >> shift) & 0xFFu);
        mix((static_cast<uint32_t>(y) >> shift) & 0xFFu);
    }
    return hash == 0 ? 1 : hash;
}

std::string NameOf(uint64_t key) {
    const auto found = Record().names.find(key);
    return found == Record().names.end() ? std::string("\"?\"") : found->second;
}

void NoteSharedPixels() {
    SInkRecord& record = Record();
    for (const auto& [pair, count] : record.shared)
        if (count >= kLeastSharedPixels)
            OverlappingTexts().Note(NameOf(pair.second) + " over " + NameOf(pair.first) + " (" +
                                    std::to_string(count) + " pixels)");
    record.shared.clear();
}

}  // namespace

CTextInk::CTextInk(const void* image, int width, int height, const uint8_t* pixels, int pitch, const char* text,
                   int x, int y)
    : m_pixels(pixels), m_pitch(pitch), m_key(TextKey(text, x, y)) {
    SInkRecord& record = Record();
    std::unique_ptr<SLayer>& layer = record.layers[image];
    if (!layer || layer->width != width || layer->height != height) {
        layer = std::make_unique<SLayer>();
        layer->width = width;
        layer->height = height;
        const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
        layer->owner.assign(size, 0);
        layer->ink.assign(size, 0);
        layer->frame.assign(size, 0);
        layer->shadow.assign(size, 0);
    }
    m_layer = layer.get();
    if (record.names.size() >= kNamesKept) record.names.clear();
    if (record.names.find(m_key) == record.names.end()) {
        std::string name = "\"";
        for (const char* p = text; *p && name.size() < 60; ++p)
            name += static_cast<unsigned char>(*p) < 32 ? ' ' : *p;
        name += "\" at " + std::to_string(x) + "," + std::to_string(y);
        record.names.emplace(m_key, std::move(name));
    }
}

CTextInk::~CTextInk() = default;

void CTextInk::Write(int px, int py, uint32_t value, bool shadow) {
    SInkRecord& record = Record();
    const size_t at = static_cast<size_t>(py) * static_cast<size_t>(m_layer->width) + static_cast<size_t>(px);
    uint32_t now = 0;
    std::memcpy(&now, m_pixels + static_cast<ptrdiff_t>(py) * m_pitch + static_cast<ptrdiff_t>(px) * 4, 4);
    const uint64_t other = m_layer->owner[at];
    // The other text's pixel still shows as it drew it in this frame: this one lands on it.
    if (other != 0 && other != m_key && m_layer->frame[at] == record.frame && now == m_layer->ink[at])
        ++record.shared[{other, m_key}];
    m_layer->owner[at] = m_key;
    m_layer->ink[at] = value;
    m_layer->frame[at] = record.frame;
    m_layer->shadow[at] = shadow ? 1 : 0;
}

void ForgetTextInk(const void* image) {
    SInkRecord& record = Record();
    if (!record.layers.empty()) record.layers.erase(image);
}

void NoteTextFrameShown() {
    SInkRecord& record = Record();
    NoteSharedPixels();
    ++record.frame;
}

std::vector<std::string> TakeOverlappingTexts() {
    NoteSharedPixels();
    return OverlappingTexts().Take();
}

std::vector<std::string> TakeCoveredTexts() {
    SInkRecord& record = Record();
    std::vector<std::string> covered;
    if (!g_backBuffer || g_backBuffer->GetBytesPerPixel() != 4) return covered;
    const auto found = record.layers.find(static_cast<const void*>(g_backBuffer));
    if (found == record.layers.end()) return covered;
    const SLayer& layer = *found->second;
    if (layer.width != g_backBuffer->GetWidth() || layer.height != g_backBuffer->GetHeight()) return covered;
    const uint8_t* pixels = g_backBuffer->Lock();
    if (!pixels) {
        g_backBuffer->Unlock();
        return covered;
    }
    const int pitch = g_backBuffer->GetPitch();
    // The frame last shown: the screen still holds it.
    const uint32_t shown = record.frame - 1;
    std::unordered_map<uint64_t, std::pair<int, int>> glyphPixels;  // key: (drawn, covered)
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(layer.width) + static_cast<size_t>(x);
            if (layer.owner[at] == 0 || layer.frame[at] != shown || layer.shadow[at]) continue;
            uint32_t now = 0;
            std::memcpy(&now, pixels + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(x) * 4, 4);
            std::pair<int, int>& count = glyphPixels[layer.owner[at]];
            ++count.first;
            if (now != layer.ink[at]) ++count.second;
        }
    g_backBuffer->Unlock();
    for (const auto& [key, count] : glyphPixels)
        // A text wholly under a window laid over it is that window's business; one covered in
        // part ran into something drawn after it.
        if (count.second >= kLeastSharedPixels && count.second < count.first)
            covered.push_back(NameOf(key) + " covered (" + std::to_string(count.second) + " of " +
                              std::to_string(count.first) + " pixels)");
    return covered;
}
