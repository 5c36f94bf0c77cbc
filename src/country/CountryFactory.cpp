#include "country/CountryKinds.h"
#include "country/ModelPictures.h"

#include "core/Diagnostics.h"
#include "core/ModFolder.h"
#include "core/Text.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Sprite.h"
#include "events/net/Network.h"
#include "persistence/ScenarioInformation.h"
#include "platform/DataPath.h"
#include "shell/Tutorial.h"

#include <SDL.h>

#include <string>
#include <string_view>
#include <unordered_set>

namespace {

constexpr int kModelPictureTypes = 31;
constexpr int kModelPictureModels = 35;
constexpr int kFlagFrames = 25;

constexpr const char* kModelFolder = "gfx\\interface\\models";

std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// The model pictures there are, in the mod folder or the game's, by name without regard to case:
// the folders are listed once, since every country asks for each of its 1,085 pictures and
// asking the disk for each took most of a game's load.
struct SModelPictureNames {
    bool listed = false;
    std::unordered_set<std::string> names;
};

SModelPictureNames& ModelPictureCache() {
    static SModelPictureNames names;
    return names;
}

SModelPictureNames& ModelPictureNames() {
    SModelPictureNames& names = ModelPictureCache();
    if (!names.listed) {
        names.listed = true;
        auto add = [&names](std::string_view folder) {
            for (const SDataFolderEntry& entry : ListDataFolder(folder))
                if (!entry.isFolder) names.names.insert(Folded(entry.name));
        };
        if (!g_modFolder.empty()) add(ModFolderPath(g_modFolder, kModelFolder));
        add(kModelFolder);
    }
    return names;
}

bool ModelPictureExists(const std::string& fileName) { return ModelPictureNames().names.count(Folded(fileName)) > 0; }

std::unique_ptr<CVQCountry> MakeKind(int countryId) {
    switch (g_humanPlayerFlags[countryId]) {
        case 0:
            if (IsNetworkClient()) return std::make_unique<CVQCountry>();
            return std::make_unique<CVQAI>();
        case 1:
            if (GetScenarioInformationFlag()) {
                auto tutorial = std::make_unique<CVQTutorial>(countryId);
                tutorial->LoadParts(g_scenarioInformation ? g_scenarioInformation->tutorialfile : std::string());
                return tutorial;
            }
            return std::make_unique<CVQPlayer>(countryId);
        case 4:
            return std::make_unique<CVQRebels>();
        case 5:
            return std::make_unique<CVQAliens>();
        default:
            return std::make_unique<CVQCountry>();
    }
}

// A country's model pictures are loaded when first shown: a game start made 1,085 sprites for
// every country, most of them of files that do not exist, and only the production orders show
// one. The folders are listed now, so that the choice between the country's own picture and the
// generic one stays the one the folders gave when the country was made.
void PrepareModelPictures(CVQCountry& country) {
    ModelPictureNames();
    country.modelPictures.clear();
    country.modelPictures.resize(kModelPictureTypes * kModelPictureModels);
}

// The flag's 25 frames in the flag palette: colour 0 clear green, colour 1 half-clear black.
void LoadCounterSprite(CVQCountry& country) {
    country.counterSprite =
        std::make_unique<CSprite>(CVQCountry::GetFlagBitmapName(country.GetIndex()).c_str(), true);
    country.counterSprite->SetFrameCount(kFlagFrames);
    CPalette* palette = GetPalette("flag palette.bmp");
    CImageNode* image = country.counterSprite->GetImage();
    SDL_Surface* surface = image ? image->GetSurface() : nullptr;
    if (!palette || !surface || !surface->format || !surface->format->palette) return;
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
        const CPalette::SColour& c = palette->GetColour(i);
        colours[i] = {c.red, c.green, c.blue, 255};
    }
    colours[0] = {0, 255, 0, 0};
    colours[1] = {0, 0, 0, 127};
    SDL_SetPaletteColors(surface->format->palette, colours, 0, 256);
}

}  // namespace

void ResetCountryPictureProbes() {
    ModelPictureCache() = SModelPictureNames();
}

CVQCountry* CreateSpecialCountry(int countryId) {
    if (countryId < 0 || countryId >= kCountryCount) {
        LogError("A country of id %d cannot be made", countryId);
        return nullptr;
    }
    if (g_countries[countryId]) {
        LogError("The country of id %d is made already", countryId);
        return nullptr;
    }
    std::unique_ptr<CVQCountry> made = MakeKind(countryId);
    CVQCountry& country = *made;
    g_countries[countryId] = &country;
    country.SetTag(CountryTagFromId(countryId));
    country.SetName(CountryNameFromId(countryId));
    country.SetID(CVQID(kIdTypeCountry, countryId));
    country.LoadShield(countryId);
    // Only the human player keeps its leaders' pictures loaded.
    if (auto* player = dynamic_cast<CVQPlayer*>(&country)) player->LoadLeaderSprites();
    PrepareModelPictures(country);
    if (g_countryObjects)
        g_countryObjects->AddHead(made.release());
    else
        made.release();  // g_countries holds it; whoever clears the game deletes it
    LoadCounterSprite(country);
    return &country;
}

CSprite* ModelPicture(CVQCountry& country, size_t index) {
    if (index >= country.modelPictures.size()) return nullptr;
    std::unique_ptr<CSprite>& picture = country.modelPictures[index];
    if (!picture) {
        const std::string generic = "MODEL_" + std::to_string(index / kModelPictureModels) + "_" +
                                    std::to_string(index % kModelPictureModels) + ".bmp";
        const std::string own = country.GetTag() + "_" + generic;
        const std::string path = std::string(kModelFolder) + "\\" + (ModelPictureExists(own) ? own : generic);
        picture = std::make_unique<CSprite>(path.c_str(), false);
        picture->SetFrame(0);
    }
    return picture.get();
}
