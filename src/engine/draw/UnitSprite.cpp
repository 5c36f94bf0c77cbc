/*
 * Turns unit keys into map pictures. The first sprite made reads the definition files; each
 * becomes a sprite of its own, owned by the store and found through a map of plain pointers. A
 * change of key on a live sprite looks up the matching definition and takes over its picture,
 * frames, anchor and timing. Hit tests go to the map sprite for narrow pictures and to a computed
 * box for wide ones. A separate helper turns a move into one of eight directions.
 */
#include "engine/draw/UnitSprite.h"

#include "core/Diagnostics.h"
#include "core/Utilities.h"
#include "country/CountryTagTable.h"
#include "persistence/ScriptReader.h"
#include "platform/DataPath.h"
#include "world/GameMap.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

std::unique_ptr<CUnitSpriteDefs> g_unitSpriteDefs;
std::vector<std::unique_ptr<CUnitSprite>> g_unitSpriteDefinitionStore;
int g_unitSpriteCount = 0;

namespace {

constexpr const char* kDefinitionFolder = "gfx\\map\\units";
// Pictures wider than this answer hit tests for a box of this size.
constexpr int kHitBoxSize = 50;

// The text after the first "<letter>-" up to the next "." or blank; empty when there is none.
std::string_view KeyPart(std::string_view name, char letter) {
    // With letter 'c', "t-panzer c-ger a-walk.spr" gives "ger". A part with no "." or blank after
    // it runs to the end of the name.
    const char marker[] = {letter, '-', '\0'};
    const size_t at = name.find(marker);
    if (at == std::string_view::npos) return {};
    const std::string_view rest = name.substr(at + 2);
    return rest.substr(0, rest.find_first_of(". "));
}

template <size_t N>
int LookUp(const SSpriteKeyName (&table)[N], std::string_view text, int fallback) {
    // The view need not end in a null character, so it is copied before its characters go out as a
    // C string.
    const std::string word(text);
    for (const SSpriteKeyName& entry : table)
        if (EqualNoCase(entry.name, word.c_str())) return entry.value;
    return fallback;
}

bool IsDefinitionFile(const SDataFolderEntry& entry) {
    const std::string& name = entry.name;
    // The size check turns away a file named just ".spr".
    return !entry.isFolder && name.size() > 4 && EndsWithNoCase(name, ".spr");
}

}  // namespace

SUnitSpriteKey UnitSpriteKeyFromFileName(std::string_view fileName) {
    std::string lower(fileName);
    // The markers are lower case, so the name must be too. The unsigned cast matters because
    // tolower is undefined for negative char values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string_view name = lower;
    SUnitSpriteKey key;
    key.country = CountryIdFromTag(std::string(KeyPart(name, 'c')).c_str());
    // The key's own default is passed as the fallback, so an unknown word changes nothing.
    // "t-panzer a-walk d-ne.spr" gives type 5, action 1, direction 1 and leaves the level at 1.
    key.type = LookUp(kUnitSpriteTypes, KeyPart(name, 't'), key.type);
    key.action = LookUp(kUnitSpriteActions, KeyPart(name, 'a'), key.action);
    key.direction = LookUp(kUnitSpriteDirections, KeyPart(name, 'd'), key.direction);
    const std::string_view level = KeyPart(name, 'l');
    if (!level.empty()) key.level = static_cast<int>(std::strtol(std::string(level).c_str(), nullptr, 10));
    return key;
}

// ---------------------------------------------------------------------------------------------
// Definitions

void LoadUnitSpriteDefinitions() {
    // The map must exist before the first definition is constructed: the CUnitSprite constructor
    // calls this function while the map is null, and would recurse without end.
    if (!g_unitSpriteDefs) g_unitSpriteDefs = std::make_unique<CUnitSpriteDefs>();
    std::vector<std::string> files;
    for (const SDataFolderEntry& entry : ListDataFolder(kDefinitionFolder))
        if (IsDefinitionFile(entry)) files.push_back(entry.name);
    // The empty map stays in place, so later sprites do not search the folder again.
    if (files.empty()) {
        ShowCriticalError(" No sprites found! ");
        return;
    }
    for (const std::string& file : files) {
        auto definition = std::make_unique<CUnitSprite>();
        // The key is set directly rather than through SetKey, which would look up a graphic for a
        // sprite that is about to be read from its file.
        definition->m_key = UnitSpriteKeyFromFileName(file);
        CScriptReader reader;
        reader.Open((std::string(kDefinitionFolder) + "\\" + file).c_str(), "r");
        definition->m_sprite->Read(&reader);
        reader.Close();
        CSpriteWorld& sprite = *definition->m_sprite;
        sprite.SetPeriod(sprite.GetSpeed());
        sprite.SetTickCounter(0);
        sprite.SetFinished(false);
        (*g_unitSpriteDefs)[definition->m_key] = definition.get();
        // The map keeps only the raw pointer and the store takes ownership. When two files give
        // the same key the later one answers look-ups.
        g_unitSpriteDefinitionStore.push_back(std::move(definition));
    }
}

const CUnitSprite* FindUnitSpriteDefinition(const SUnitSpriteKey& key) {
    if (!g_unitSpriteDefs) return nullptr;
    const auto it = g_unitSpriteDefs->find(key);
    return it == g_unitSpriteDefs->end() ? nullptr : it->second;
}

void FreeUnitSpriteDefinitions() {
    // The map goes first because its pointers lead into the store. Being null again, it also makes
    // the next constructor reload.
    g_unitSpriteDefs.reset();
    g_unitSpriteDefinitionStore.clear();
}

// ---------------------------------------------------------------------------------------------
// CUnitSprite

CUnitSprite::CUnitSprite() {
    ++g_unitSpriteCount;
    if (!g_unitSpriteDefs) LoadUnitSpriteDefinitions();
    m_sprite = std::make_unique<CSpriteWorld>();
    // The key still has its default values here, so the sprite normally has no graphic until
    // SetKey is called.
    SetGraphic(FindUnitSpriteDefinition(m_key));
}

CUnitSprite::~CUnitSprite() {
    --g_unitSpriteCount;
}

int CUnitSprite::HandleEvent(CVQEvent* event) {
    return m_sprite->HandleEvent(event);
}

int CUnitSprite::Draw(int layer) {
    return m_sprite->Draw(layer);
}

void CUnitSprite::SetKey(int country, int type, int action, int direction, int level) {
    // The key's fields start with type, then country, the reverse of the parameters.
    m_key = {type, country, action, direction, level};
    ApplyKey();
}

void CUnitSprite::SetAction(int action) {
    m_key.action = action;
    ApplyKey();
}

void CUnitSprite::SetDirection(int direction) {
    m_key.direction = direction;
    ApplyKey();
}

// When no definition has the new key, the sprite goes on showing its former graphic although m_key
// has already changed.
void CUnitSprite::ApplyKey() {
    SetGraphic(FindUnitSpriteDefinition(m_key));
}

void CUnitSprite::SetGraphic(const CUnitSprite* definition) {
    if (!definition || definition == this) return;
    const CSpriteWorld& model = *definition->m_sprite;
    const CImageNode* picture = model.GetImage();
    // Checked before anything is altered, so a definition without a picture leaves the old graphic
    // whole.
    if (!picture) return;
    // The cache hands out the definition's own picture: its frame data is shared.
    m_sprite->LoadImageFile(picture->GetName().c_str(), false);
    m_sprite->SetFrameCount(model.GetFrameCount());
    m_sprite->SetAnchor(model.GetAnchor().x, model.GetAnchor().y);
    m_sprite->SetSpeed(model.GetSpeed());
    m_sprite->SetPeriod(model.GetSpeed());
    // Every change of graphic starts the animation afresh, also when only the direction changed.
    m_sprite->SetTickCounter(0);
    m_sprite->SetFinished(false);
    if (CPalette* palette = model.GetDefinitionPalette()) {
        m_sprite->SetDefinitionPalette(palette);
        if (m_sprite->GetImage()) m_sprite->GetImage()->SetPalette(palette);
    }
    if (model.IsStatic())
        m_sprite->MakeStatic();
    else
        m_sprite->TargetMap();
}

void CUnitSprite::GetWideBox(int& left, int& top, int& width, int& height) const {
    // The clamp keeps the shift counts valid for a 32-bit int.
    const int shift = std::clamp(m_sprite->GetSizeShift(), 0, 30);
    const int zoom = std::clamp(g_mapZoom, 0, 30);
    const CImageNode* picture = m_sprite->GetImage();
    // At least 1, because the width is a divisor below.
    const int frameWidth = std::max(m_sprite->GetFrameWidth() >> shift, 1);
    const int pictureHeight = picture ? picture->GetHeight() >> shift : 0;
    const int boxHeight = std::max(std::min(pictureHeight, kHitBoxSize), 1);
    const CPoint world = m_sprite->GetPosition();
    const CPoint anchor = m_sprite->GetAnchor();
    // The anchor scaled into the box; a picture reduced to no rows counts as one row high. The
    // anchor comes from a definition file, so the products are taken in 64 bits.
    const int64_t x = world.x - int64_t{anchor.x} * 5000 / frameWidth / 100;
    // The anchor keeps its relative place in the smaller box. With a frame 200 wide and anchor x
    // 80, the box starts 80 * 5000 / 200 / 100 = 20 left of the position; with a picture 100 high,
    // box height 50 and anchor y 60, it starts 30 above.
    const int64_t y = world.y - int64_t{boxHeight} * anchor.y * 100 / std::max(pictureHeight, 1) / 100;
    CPoint screen;
    MapToScreen(CPoint(static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                       static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))),
                screen);
    left = screen.x;
    top = screen.y;
    // The box is measured in map pixels and halved by each zoom step: 50 becomes 25 at zoom 1.
    width = kHitBoxSize >> zoom;
    height = boxHeight >> zoom;
}

bool CUnitSprite::HitTest(int x, int y) {
    const int shift = std::clamp(m_sprite->GetSizeShift(), 0, 30);
    if ((m_sprite->GetFrameWidth() >> shift) <= kHitBoxSize) return m_sprite->HitTestPixel(x, y);
    int left, top, width, height;
    GetWideBox(left, top, width, height);
    // The right and bottom edges are outside: a box at 100 that is 50 wide takes x from 100 to
    // 149.
    return x >= left && x < left + width && y >= top && y < top + height;
}

bool CUnitSprite::IntersectsRect(int left, int top, int right, int bottom) {
    const int shift = std::clamp(m_sprite->GetSizeShift(), 0, 30);
    if ((m_sprite->GetFrameWidth() >> shift) <= kHitBoxSize)
        return m_sprite->IntersectsRect(left, top, right, bottom);
    int l, t, width, height;
    GetWideBox(l, t, width, height);
    // Unlike in HitTest, touching edges count as an overlap. The caller's rectangle must have left
    // <= right and top <= bottom.
    return l <= right && left <= l + width && t <= bottom && top <= t + height;
}

int DirectionFromDelta(int x1, int y1, int x2, int y2) {
    constexpr float kTwoPi = 6.2831855f;
    // Screen y grows downwards, so y1 - y2 makes up positive: 0 is east and the angle grows
    // anticlockwise.
    float angle = std::atan2(static_cast<float>(y1 - y2), static_cast<float>(x2 - x1));
    if (angle < 0.0f) angle += kTwoPi;
    // The factor is 16 / (2 * pi), which cuts the circle into 16 parts, two for each direction. A
    // move from (0, 0) to (10, -10) has angle pi / 4, so s is 2 and the answer is 1, north-east.
    const float s = angle * 2.546479f;
    struct SSector {
        float from, to;
        int direction;
    };
    static constexpr SSector kSectors[] = {{1, 3, 1},  {3, 5, 0},   {5, 7, 7},  {7, 9, 6},
                                           {9, 11, 5}, {11, 13, 4}, {13, 15, 3}};
    // A value on a shared border goes to the sector listed first: exactly 3 gives 1, not 0.
    for (const SSector& sector : kSectors)
        if (s >= sector.from && s <= sector.to) return sector.direction;
    // East lies across the wrap from 16 to 0, so it is what remains below 1 and above 15. Two
    // equal points give angle 0 and land here too.
    return 2;
}
