// CUnitSprite: the picture of a unit (or port, or province effect) on the map. It holds a map
// sprite and takes its picture, frame strip, anchor and speed from the definition of its key
// (unit type, country, action, direction, level). The definitions are read once, from every
// "gfx\map\units\*.spr", when the first unit sprite is made; the file name carries the key
// ("t-panzer c-ger a-walk d-ne.spr").
#pragma once

#include "core/VQObj.h"
#include "engine/draw/SpriteWorld.h"

#include <array>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

struct SUnitSpriteKey {
    int type = 31;       // unit type 0 to 30; 31 none
    int country = 0;     // country id
    int action = 4;      // stand 0, walk 1, fire 2, die 3; 4 none
    int direction = 10;  // n 0 ... nw 7, l 8, r 9; 10 none
    int level = 1;

    friend auto operator<=>(const SUnitSpriteKey&, const SUnitSpriteKey&) = default;
};

struct SSpriteKeyName {
    const char* name;
    int value;
};

inline constexpr SSpriteKeyName kUnitSpriteTypes[] = {
    {"infantry", 0},        {"cavalry", 1},         {"motorized", 2},
    {"mechanized", 3},      {"l_panzer", 4},        {"panzer", 5},
    {"paratrooper", 6},     {"marine", 7},          {"bergsjaeger", 8},
    {"militia", 9},         {"garrison", 10},       {"hq", 11},
    {"fighter", 12},        {"escort", 13},         {"interceptor", 14},
    {"bomber", 15},         {"tactical", 16},       {"cas", 17},
    {"naval", 18},          {"transportplane", 19}, {"battleship", 20},
    {"heavy_cruiser", 21},  {"battlecruiser", 22},  {"light_cruiser", 23},
    {"destroyer", 24},      {"carrier", 25},        {"submarine", 26},
    {"transport", 27},      {"rocket", 28},         {"nuclear_submarine", 29},
    {"escort_carrier", 30},
};
inline constexpr SSpriteKeyName kUnitSpriteActions[] = {{"stand", 0}, {"walk", 1}, {"fire", 2}, {"die", 3}};
inline constexpr SSpriteKeyName kUnitSpriteDirections[] = {
    {"n", 0}, {"ne", 1}, {"e", 2}, {"se", 3}, {"s", 4}, {"sw", 5}, {"w", 6}, {"nw", 7}, {"l", 8}, {"r", 9},
};

// The key a definition file name stands for: after the first "c-", "t-", "a-", "d-" (any case)
// up to the next "." or blank, the country tag, unit type, action and direction; after "l-" the
// level. A missing or unknown part keeps its default.
SUnitSpriteKey UnitSpriteKeyFromFileName(std::string_view fileName);

class CUnitSprite : public CDrawable {
public:
    // Loads every definition when it is the first unit sprite of the run.
    CUnitSprite();
    ~CUnitSprite() override;
    CUnitSprite(const CUnitSprite&) = delete;
    CUnitSprite& operator=(const CUnitSprite&) = delete;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    virtual bool IntersectsRect(int left, int top, int right, int bottom);

    void SetKey(int country, int type, int action, int direction, int level);
    void SetAction(int action);
    void SetDirection(int direction);
    // Takes the definition's picture (shared), frames, anchor, speed, palette and static flag;
    // nothing without a definition.
    void SetGraphic(const CUnitSprite* definition);
    void SetPosition(int x, int y) { m_sprite->SetPosition(x, y); }
    CPoint GetPosition() const { return m_sprite->GetPosition(); }
    // Screen coordinates; pictures wider than 50 pixels answer for a box 50 pixels wide.
    bool HitTest(int x, int y);

    CSpriteWorld& GetSprite() { return *m_sprite; }
    const CSpriteWorld& GetSprite() const { return *m_sprite; }
    const SUnitSpriteKey& GetKey() const { return m_key; }

private:
    friend void LoadUnitSpriteDefinitions();
    void ApplyKey();
    // The 50-pixel box of a wide picture in screen coordinates.
    void GetWideBox(int& left, int& top, int& width, int& height) const;

    std::unique_ptr<CSpriteWorld> m_sprite;
    SUnitSpriteKey m_key;
};

// The definitions by key (null until the first unit sprite is made), and every definition ever
// read: a replaced definition stays allocated, as sprites made from it may still show it.
using CUnitSpriteDefs = std::map<SUnitSpriteKey, CUnitSprite*>;
extern std::unique_ptr<CUnitSpriteDefs> g_unitSpriteDefs;
extern std::vector<std::unique_ptr<CUnitSprite>> g_unitSpriteDefinitionStore;
// Live unit sprites, definitions included.
extern int g_unitSpriteCount;

// Reads every "gfx\map\units\*.spr" into g_unitSpriteDefs; " No sprites found! " when there is
// none.
void LoadUnitSpriteDefinitions();
// The definition of the key; null when none.
const CUnitSprite* FindUnitSpriteDefinition(const SUnitSpriteKey& key);
// Frees every definition; the next unit sprite reads them again (program exit, tests).
void FreeUnitSpriteDefinitions();

// The direction (0 n to 7 nw, clockwise) of the move from (x1, y1) to (x2, y2) on the screen.
int DirectionFromDelta(int x1, int y1, int x2, int y2);
