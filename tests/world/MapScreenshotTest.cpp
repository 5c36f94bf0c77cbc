// The sample world drawn by the map view at 1024 x 768 in the political, terrain and weather
// modes at zooms 0 and 2, centred on the seam of the map and on the Alps, with six countries
// controlling the land: each frame's back buffer must match its committed digest pixel for pixel,
// and the three modes must draw the same land differently. To look at the pictures, run with VQ_MAP_PICTURES=<folder>
// (BMP files are written there); to accept new pictures on purpose, also set
// VQ_UPDATE_MAP_DIGESTS=1 and commit tests/world/golden/map_views.txt.
#include "world/GameMap.h"

#include "../core/WorkFolder.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "platform/DataPath.h"
#include "world/GameMapLoad.h"
#include "world/MapInit.h"
#include "world/MapModes.h"
#include "world/Province.h"
#include "world/ProvinceDatabase.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kDigestFile =
    std::filesystem::path(VQ_DATA_DIR) / ".." / "tests" / "world" / "golden" / "map_views.txt";

// FNV-1a over the pixels' colour bytes, row by row.
uint64_t PixelDigest(SDL_Surface* surface) {
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = static_cast<const uint32_t*>(surface->pixels) + y * (surface->pitch / 4);
        for (int x = 0; x < surface->w; ++x) {
            const uint32_t rgb = row[x] & 0xFFFFFFu;
            for (int k = 0; k < 3; ++k) hash = (hash ^ ((rgb >> (8 * k)) & 0xFF)) * 1099511628211ull;
        }
    }
    return hash;
}

std::map<std::string, std::string> ReadDigests() {
    std::map<std::string, std::string> digests;
    std::ifstream in(kDigestFile);
    std::string name, digest;
    while (in >> name >> digest) digests[name] = digest;
    return digests;
}

class MapScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::copy(g_provincesByY, g_provincesByY + kMaxProvinceCount, m_savedOrder.begin());
        const std::filesystem::path data = VQ_DATA_DIR;
        for (const char* folder : {"map", "gfx"})
            std::filesystem::copy(data / folder, m_folder.GetRoot() / folder, std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(m_folder.GetRoot() / "db");
        std::filesystem::copy_file(data / "db" / "province.csv", m_folder.GetRoot() / "db" / "province.csv");
        InvalidateDataPathCache();
        BuildKeywordMap();
        g_backBuffer = new CImage(1024, 768, 32);
        ASSERT_EQ(InitMap(), 1);
        ReadProvinceDatabase();
        SortProvincesByY();
        SetUpBorderProvinces();
        SetupMapView();
    }
    void TearDown() override {
        std::copy(m_savedOrder.begin(), m_savedOrder.end(), g_provincesByY);
        ShutdownMap();
        delete g_backBuffer;
        g_backBuffer = nullptr;
        InvalidateDataPathCache();
        g_viewRect = {};
        g_mapZoom = 0;
        g_mapCentre = CPoint();
        g_viewOrigin = CPoint(8816, 2600);
        g_selectedProvince = 1;
        g_mapDirty = true;
        g_mapMode = 0;
        g_mapModeFlags = 0;
        for (size_t i = 0; i < m_countries.size(); ++i) {
            g_countries[i + 1] = nullptr;
            g_countryTagTable[i + 1].colour = m_savedColours[i];
        }
        ResetIdentityMaps();
    }

    // Six countries of distinct map colours hold the land in turn, so the political mode has
    // borders of colour to draw.
    void ControlTheLand() {
        for (int i = 0; i < 6; ++i) {
            m_countries.push_back(std::make_unique<CVQCountry>());
            m_countries.back()->SetID(CVQID(kIdTypeCountry, i + 1));
            g_countries[i + 1] = m_countries.back().get();
            m_savedColours.push_back(g_countryTagTable[i + 1].colour);
            g_countryTagTable[i + 1].colour = 3 * i + 1;
        }
        for (int id = 1; id < g_provinceCount; ++id)
            if (g_provinces[id].IsLand()) g_provinces[id].SetController(m_countries[id % 6].get());
    }

    CWorkFolder m_folder;
    std::vector<std::unique_ptr<CVQCountry>> m_countries;
    std::vector<int32_t> m_savedColours;
    std::vector<int> m_savedOrder = std::vector<int>(kMaxProvinceCount);
    static inline CGameMap m_view;
};

TEST_F(MapScreenshotTest, SampleWorldViewsMatchTheirPictures) {
    struct View {
        const char* name;
        int mode;
        int zoom;
        CPoint centre;
    };
    // Across the seam, where Asia meets America; and the Alps, with relief tiles and symbols.
    const CPoint seam(0, 2300), alps(15400, 2500);
    const View views[] = {{"seam_political_z0", 0, 0, seam}, {"seam_political_z2", 0, 2, seam},
                          {"seam_terrain_z0", 1, 0, seam},   {"seam_terrain_z2", 1, 2, seam},
                          {"seam_weather_z0", 2, 0, seam},   {"seam_weather_z2", 2, 2, seam},
                          {"alps_terrain_z0", 1, 0, alps},   {"alps_terrain_z2", 1, 2, alps},
                          {"alps_political_z0", 0, 0, alps}, {"alps_political_z2", 0, 2, alps},
                          {"alps_weather_z2", 2, 2, alps}};
    ControlTheLand();
    // Everything seen and drawn, as in a game without fog of war; every third province snowed in.
    for (int id = 1; id < g_provinceCount; ++id) {
        g_provinces[id].visible = 1;
        g_provinces[id].drawEnabled = 1;
        if (id % 3 == 0) g_provinces[id].weather = kWeatherSnowing;
    }
    const char* pictures = std::getenv("VQ_MAP_PICTURES");
    const bool update = std::getenv("VQ_UPDATE_MAP_DIGESTS") != nullptr;
    const std::map<std::string, std::string> expected = ReadDigests();
    std::ostringstream written;
    std::map<std::string, std::string> drawn;
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        g_selectedProvince = 0;
        SetMapMode(0, view.mode);
        g_mapZoom = view.zoom;
        g_mapDirty = true;
        ScrollMapTo(view.centre.x, view.centre.y);
        SDL_FillRect(g_backBuffer->GetSurface(), nullptr, 0);
        for (int pass : {0, 2, 3, 4}) m_view.Draw(pass);
        char digest[17];
        std::snprintf(digest, sizeof digest, "%016llx",
                      static_cast<unsigned long long>(PixelDigest(g_backBuffer->GetSurface())));
        written << view.name << " " << digest << "\n";
        drawn[view.name] = digest;
        if (pictures) {
            const std::string path = std::string(pictures) + "/" + view.name + ".bmp";
            SDL_SaveBMP(g_backBuffer->GetSurface(), path.c_str());
        }
        if (!update) {
            const auto it = expected.find(view.name);
            ASSERT_NE(it, expected.end()) << "no committed digest";
            EXPECT_EQ(digest, it->second) << "the drawn view changed; run with VQ_MAP_PICTURES to look at it";
        }
    }
    if (update) std::ofstream(kDigestFile) << written.str();
    // Over land the modes must not coincide: a mode that fails to apply would still match a
    // digest committed from its own wrong picture.
    EXPECT_NE(drawn["alps_political_z0"], drawn["alps_terrain_z0"]);
    EXPECT_NE(drawn["alps_political_z2"], drawn["alps_terrain_z2"]);
    EXPECT_NE(drawn["alps_weather_z2"], drawn["alps_terrain_z2"]);
}

}  // namespace
