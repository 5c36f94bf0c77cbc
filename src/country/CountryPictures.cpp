// The file names and text keys of a country's pictures and model names, each with the generic
// fallback.
#include "country/Country.h"

#include "core/DiskFile.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "core/Utilities.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Sprite.h"

#include <cstring>
#include <string>

namespace {

// The tag's first three letters in place of the three x of the pattern.
std::string WithTag(const char* before, const char* tagText, const char* after) {
    return std::string(before) + std::string(tagText).substr(0, 3) + after;
}

// The localised text of the key, or the generic key's when the country has none of its own.
std::string ModelName(const std::string& ownKey, const std::string& genericKey) {
    // Asked first whether the country's key exists: a missing one is the expected case, not a
    // text missing from the screen.
    const char* own = g_text.IsMissing(ownKey.c_str()) ? CText::kMissingText : g_text.Lookup(ownKey.c_str());
    if (EqualNoCase(own, "UNKNOWN STRING WANTED\n") || std::strlen(own) < 2)
        return g_text.Lookup(genericKey.c_str());
    return own;
}

}  // namespace

std::string CVQCountry::GetShieldBitmapName(int countryId) {
    const CVQCountry* country = GetCountry(countryId);
    const char* tagText = country && country->godMode ? "BAF" : CountryTagFromId(countryId);
    return WithTag("gfx\\map\\shields\\shield_", tagText, ".bmp");
}

void CVQCountry::LoadShield(int countryId) {
    shieldSprite = std::make_unique<CSprite>(GetShieldBitmapName(countryId).c_str(), true);
    shieldSprite->SetFrameCount(4);
    shieldSprite->SetFrame(0);
    if (CImageNode* shield = shieldSprite->GetImage()) shield->SetPalette(GetPalette("shield palette.bmp"));
}

std::string CVQCountry::GetFlagBitmapName(int countryId) {
    return WithTag("gfx\\map\\flags\\flag_", CountryTagFromId(countryId), ".bmp");
}

void CVQCountry::SetTag(const char* text) {
    tag = text ? text : "";
    counterPalette = GetPalette("counter.bmp");
    const std::string name = FormatText("counter_%s.bmp", tag.c_str());
    if (FileExists(("gfx\\palette\\" + name).c_str())) counterPalette = GetPalette(name.c_str());
}

std::string CVQCountry::GetDivisionModelName(int type, int model) const {
    return ModelName(FormatText("MODEL_%s_%d_%d", tag.c_str(), type, model),
                     FormatText("MODEL_%d_%d", type, model));
}

std::string CVQCountry::GetBrigadeModelName(int type, int model) const {
    return ModelName(FormatText("BRIG_MODEL_%s_%d_%d", tag.c_str(), type, model),
                     FormatText("BRIG_MODEL_%d_%d", type, model));
}

std::string CVQCountry::GetUnitIllustrationPath(const char* family, int type, int model) const {
    for (int older = model; older >= 0; --older) {
        std::string path =
            FormatText("gfx\\interface\\models\\ill_%s_%s_%d_%d.bmp", family, tag.c_str(), type, older);
        if (FileExists(path.c_str())) return path;
    }
    std::string generic = FormatText("gfx\\interface\\models\\ill_%s_%d_%d.bmp", family, type, model);
    if (FileExists(generic.c_str())) return generic;
    return FormatText("gfx\\interface\\models\\ill_%s_%d_0.bmp", family, type);
}
