// Drawing the stack of units of one map position: the strength strips, the top counter or the
// staggered counters with their markers, the status bars and the count label; the hit tests of
// the bars and of the carried-army markers; the flags over the counters.
#include "country/Country.h"
#include "engine/draw/Arrow.h"
#include "engine/draw/Font.h"
#include "engine/draw/Palette.h"
#include "engine/draw/SpriteWorld.h"
#include "engine/draw/UnitSprite.h"
#include "engine/draw/Video.h"
#include "military/Unit.h"
#include "military/UnitCounterSprites.h"
#include "military/UnitList.h"
#include "military/UnitArrow.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/GameMap.h"
#include "world/Port.h"
#include "world/Province.h"

#include <algorithm>
#include <string>
#include <vector>

// Constructor and destructor are defined here, where the sprite headers are included, because
// destroying the owned sprites needs their complete types.
SUnitCounterSprites::SUnitCounterSprites() = default;
SUnitCounterSprites::~SUnitCounterSprites() = default;

// Deleting out of line lets code that holds a pointer with this deleter manage with a forward
// declaration of the struct.
void SUnitCounterSpritesDeleter::operator()(SUnitCounterSprites* sprites) const { delete sprites; }

namespace {

// Back to front: a layer drawn later covers the earlier ones, so fleets lie over aircraft and
// aircraft over armies.
constexpr int kLayerOrder[] = {0, kUnitLand, kUnitAir, kUnitNaval};
constexpr int kMaxStrips = 10;          // strips are laid out while the count is below this
constexpr int kStripStep = 6;
constexpr int kStaggerStep = 4;
constexpr int kRaisedShiftX = 15;
constexpr int kRaisedShiftY = 25;
constexpr int kBarGap = 8;
constexpr int kFleetBarDrop = 10;
constexpr int kPortFleetBarRise = 3;
constexpr int kLabelOffsetX = 6;
constexpr int kLabelOffsetY = 24;
constexpr int kClosestZoom = 0;
constexpr int kStripFrames = 31;
constexpr int kDirectionFrames = 8;
constexpr int kSizeFrames = 4;
constexpr int kFlagFrames = 25;
constexpr int kFlagSpeed = 10;
constexpr int kCounterStanding = 0;       // the counter state of a unit at rest
constexpr int kCounterNoDirection = 10;  // and its animation value
constexpr const char* kStripPicture = "gfx\\map\\qav_counter_strip.bmp";
constexpr const char* kBattleDirectionPicture = "gfx\\map\\direction_counter_battle.bmp";
constexpr const char* kDirectionPicture = "gfx\\map\\direction_counter.bmp";
constexpr const char* kDefencePicture = "gfx\\map\\defense.bmp";
constexpr const char* kSizePicture = "gfx\\map\\qav_counter_size.bmp";
constexpr const char* kCounterPalette = "counter.bmp";
constexpr const char* kFlagPalette = "flag palette.bmp";
constexpr const char* kExiledFlag = "gfx\\map\\flags\\flag_exiled.bmp";

// Gives null both for a removed node and for one that holds null, so callers need a single test.
CVQUnit* LiveUnit(const CList<CVQUnit*>::Node* node) {
    return node->removed ? nullptr : node->value;
}

// The country at this machine; -1 without a player.
int LocalViewer() {
    return g_player ? g_player->GetIndex() : -1;
}

// Layers are numbered by unit kind, so the two compare directly. Layout, top counter and both
// drawing modes share this test and therefore agree on which units make up a layer.
bool IsShownOnLayer(const CVQUnit& unit, int layer) {
    return unit.m_kind == layer && unit.IsVisibleTo(LocalViewer());
}

// The counters option of the settings: counters drawn staggered, one behind the other.
bool CountersStaggered() {
    return g_settings && g_settings->GetRecordInt(kSettingsCounters) != 0;
}

std::unique_ptr<CSpriteWorld> MakeStrip(const char* picture, int frames) {
    auto sprite = std::make_unique<CSpriteWorld>(picture, false);
    sprite->SetFrameCount(frames);
    sprite->SetFrame(0);
    return sprite;
}

// The flag picture and its palette, loaded again only when the picture changed.
void ShowFlag(SUnitCounterSprites& sprites, const std::string& picture) {
    if (!sprites.flag) {
        sprites.flag = std::make_unique<CSpriteWorld>();
        sprites.flag->SetPeriod(kFlagSpeed);
    }
    // An empty name keeps the flag shown so far, and an unchanged one skips the reload.
    if (picture.empty() || picture == sprites.flagPicture) return;
    sprites.flagPicture = picture;
    sprites.flag->LoadImageFile(picture.c_str(), false);
    // Frame count and palette are set again after each load, since they go with the image just
    // loaded.
    sprites.flag->SetFrameCount(kFlagFrames);
    if (CImageNode* image = sprites.flag->GetImage()) image->SetPalette(GetPalette(kFlagPalette));
}

// The counter picture the unit's kind chose (colour, row, level), in its state and direction.
CUnitSprite& CounterSprite(CVQUnit& unit) {
    SUnitCounterSprites& sprites = unit.GetCounterSprites();
    const SCounterPicture& picture = unit.m_counterPicture;
    if (!sprites.counter) {
        sprites.counter = std::make_unique<CUnitSprite>();
        // The counter is made at its first drawing, which may find the unit moving or fighting:
        // it first takes the standing picture the unit started with, which a key without a
        // picture of its own (a direction, an action) keeps, instead of the stand-in picture.
        sprites.counter->SetKey(picture.colour, picture.row, kCounterStanding, kCounterNoDirection, picture.level);
    }
    // Set on every call, so the picture follows changes of state, direction, colour and level
    // since the last drawing.
    sprites.counter->SetKey(picture.colour, picture.row, unit.m_counterState, unit.m_counterAnimation,
                            picture.level);
    return *sprites.counter;
}

// The strip in counter mode, the counter picture otherwise, at the map point.
void DrawCounter(CVQUnit& unit, int x, int y) {
    SUnitCounterSprites& sprites = unit.GetCounterSprites();
    if (CountersStaggered()) {
        sprites.strip->SetPosition(x, y);
        sprites.strip->Draw();
        return;
    }
    CUnitSprite& counter = CounterSprite(unit);
    counter.SetPosition(x, y);
    counter.Draw();
}

// A negative frame leaves the sprite on its current one; the single-frame defence picture is drawn
// that way.
void DrawAt(CSpriteWorld& sprite, int x, int y, int frame) {
    if (frame >= 0) sprite.SetFrame(frame);
    sprite.SetPosition(x, y);
    sprite.Draw();
}

// The provinces that have a port raise the bars of their fleets.
bool HasPort(const CVQUnit& unit) {
    const CProvince* province = unit.GetProvince();
    return province && province->port;
}

// Only the value 1 counts as on show; a unit without a province never is.
bool IsInProvinceOnShow(const CVQUnit& unit) {
    const CProvince* province = unit.GetProvince();
    return province && province->drawEnabled == 1;
}

// Fills the box of the back buffer, cut to its edges.
void FillBox(CImage& image, int left, int top, int right, int bottom, uint32_t colour) {
    // Left and top are inclusive, right and bottom exclusive, so a box wholly outside the image
    // ends up empty and returns before the lock.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image.GetWidth());
    bottom = std::min(bottom, image.GetHeight());
    const int bytes = image.GetBytesPerPixel();
    // The colour holds four bytes, so wider pixels are refused. Every early return comes before or
    // at the lock, which leaves one Unlock to match a successful Lock.
    if (left >= right || top >= bottom || bytes <= 0 || bytes > 4) return;
    if (!image.Lock()) return;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            uint8_t* pixel = image.PixelAddress(x, y);
            if (!pixel) continue;
            // The lowest byte goes first: in a 16-bit image the colour 0xF800 is written as 0x00,
            // then 0xF8.
            for (int b = 0; b < bytes; ++b) pixel[b] = static_cast<uint8_t>(colour >> (8 * b));
        }
    }
    image.Unlock();
}

}  // namespace

// ---- The unit's counter pictures

SUnitCounterSprites& CVQUnit::GetCounterSprites() {
    // The first call creates the struct with its five strip pictures; the counter and the flag
    // stay empty until CounterSprite and ShowFlag make them. Callers may therefore use the strips
    // unchecked but must test the other two. Code that must not trigger the loading asks
    // HasCounterSprites first.
    if (m_counterSprites) return *m_counterSprites;
    m_counterSprites.reset(new SUnitCounterSprites);
    SUnitCounterSprites& sprites = *m_counterSprites;
    sprites.strip = MakeStrip(kStripPicture, kStripFrames);
    sprites.battleDirection = MakeStrip(kBattleDirectionPicture, kDirectionFrames);
    sprites.direction = MakeStrip(kDirectionPicture, kDirectionFrames);
    sprites.defence = MakeStrip(kDefencePicture, 1);
    sprites.size = MakeStrip(kSizePicture, kSizeFrames);
    return sprites;
}

void CVQUnit::GetCounterPosition(int& x, int& y) const {
    // Without a province the result is just the unit's own counter offset.
    x = y = 0;
    // An army aboard has location 0 and takes its carrier's place, yet the offset added at the end
    // is still its own.
    const CVQUnit* standing = m_location == 0 && m_carrier ? m_carrier : this;
    if (const CProvince* province = standing->GetProvince()) {
        // A fleet in a land province lies in its port.
        const bool inPort = standing->IsFleet() && province->port && province->IsLand();
        const CPoint& anchor = inPort ? province->portFleetPosition : province->unitPosition;
        x = anchor.x;
        y = anchor.y;
    }
    x += m_counterOffsetX;
    y += m_counterOffsetY;
}

void MoveCounterOffMap(CVQUnit& unit) {
    // Returns early so that hiding a unit that was never drawn does not load its pictures.
    if (!unit.HasCounterSprites()) return;
    constexpr int kOffMap = -100;
    SUnitCounterSprites& sprites = unit.GetCounterSprites();
    if (sprites.counter) sprites.counter->SetPosition(kOffMap, kOffMap);
    sprites.strip->SetPosition(kOffMap, kOffMap);
}

// ---- Layout and drawing

void CVQUnitList::DrawPaths() const {
    for (auto* node = GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = LiveUnit(node);
        if (!unit || unit->GetPath().empty()) continue;
        CVQArrow2 arrow(unit);
        // The order matters: points first, then Build, then the step count taken from the built
        // arrow.
        AddPathArrowPoints(*unit, unit->GetPath(), arrow);
        arrow.Build();
        // Drawn whole at once: this arrow lives for one frame and so cannot grow.
        arrow.SetProgress(arrow.GetStepCount());
        arrow.Draw(0);
    }
}

CVQUnit* CVQUnitList::FindTopCounter(int layer) const {
    CVQUnit* top = nullptr;
    for (auto* node = GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = LiveUnit(node);
        if (!unit || !IsShownOnLayer(*unit, layer)) continue;
        // A later unit replaces the current choice unless that would trade a selected unit for an
        // unselected one. For A, B (selected), C the result is B; a selected D behind them would
        // win over B.
        if (!top || !top->m_selected || unit->m_selected) top = unit;
    }
    return top;
}

void CVQUnitList::DrawCounters(int time, bool barsOnly) {
    const bool staggered = CountersStaggered();
    for (int layer : kLayerOrder) {
        if (staggered)
            DrawStackStaggered(layer, false, barsOnly);
        else
            DrawStackFlat(layer, false, barsOnly);
    }
    (void)time;
}

// Works in two passes: the first counts the layer's visible units and finds the last one, the
// second places the strips by their number counted from the back.
void CVQUnitList::LayoutCounters(int layer, bool raised, bool barsOnly) {
    int n = 0;
    CVQUnit* top = nullptr;
    for (auto* node = GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = LiveUnit(node);
        if (!unit) continue;
        // Stands before the layer test, so a selected unit of any layer raises the flag. This
        // method never clears it; DrawStackFlat does so before calling.
        if (unit->m_selected) m_holdsSelected = true;
        if (!IsShownOnLayer(*unit, layer)) continue;
        ++n;
        top = unit;
    }
    if (!top) return;
    // The last visible unit sets the lift for the whole layer. With barsOnly off, an air layer
    // gets 38 + 30 = 68 raised or not, a raised army layer 38 + 25 = 63 and an unraised one 38.
    const int lift = (barsOnly ? 32 : 38) + (top->IsAir() ? 30 : (raised ? 25 : 0));
    bool retreatingMet = false;
    for (auto* node = GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = LiveUnit(node);
        if (!unit || !IsShownOnLayer(*unit, layer)) continue;
        // Numbers run from n down to 1 at the last unit. Of 12 units the first three (12, 11, 10)
        // get no strip and the last nine do. The number is used up before the tests below, so a
        // skipped retreating or idle air unit leaves its slot empty.
        const int count = n--;
        if (count >= kMaxStrips) continue;
        if (unit->m_retreating) {
            if (retreatingMet) continue;
            retreatingMet = true;
        }
        // Aircraft resting at their base get no new strip position unless they are selected.
        if (unit->IsAir() && unit->IsAtBaseAndIdle() && !unit->m_selected) continue;
        int x, y;
        unit->GetCounterPosition(x, y);
        // Fans the strips out to alternate sides: numbers 1, 2, 3, 4, 5 give x offsets of 6, 12,
        // 0, 18 and -6.
        x += count % 2 ? kStripStep - count / 2 * kStripStep : count / 2 * kStripStep + kStripStep;
        // Only x is shifted here; the vertical part of raising is already in the lift.
        if (raised) x -= kRaisedShiftX;
        CSpriteWorld& strip = *unit->GetCounterSprites().strip;
        // The lift shrinks with the strip's size: 38 becomes 19 at shift 1 and 9 at shift 2. The
        // clamp matters because shifting by a negative amount is undefined.
        y -= lift >> std::clamp(strip.GetSizeShift(), 0, 4);
        strip.SetPosition(x, y);
    }
}

// Draws one counter for the whole layer, then stacks every visible unit's status bar below that
// counter's position, whichever unit the bar belongs to.
void CVQUnitList::DrawStackFlat(int layer, bool raised, bool barsOnly) {
    m_holdsSelected = false;
    CVQUnit* top = FindTopCounter(layer);
    if (!top) return;
    // Has to run between the reset of m_holdsSelected and the bar loop, which reads the flag this
    // call may set.
    LayoutCounters(layer, raised, barsOnly);
    int x, y;
    top->GetCounterPosition(x, y);
    if (!barsOnly) {
        DrawCounter(*top, raised ? x - kRaisedShiftX : x, raised ? y - kRaisedShiftY : y);
        CPoint screen;
        // The label appears only at the closest zoom, for an unraised stack whose point converts
        // to the screen. The conversion takes the unshifted map point.
        if (!raised && g_mapZoom == kClosestZoom && MapToScreen(CPoint(x, y), screen))
            DrawStackCountLabel(layer, screen.x, screen.y);
    }
    // The gap grows with each bar: for bars 5 high the offsets are 8, 14 and 20.
    int below = kBarGap;
    for (auto* node = GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = LiveUnit(node);
        if (!unit || !IsShownOnLayer(*unit, layer)) continue;
        int barY = y + below;
        // Fleet bars leave the common column: the first one lies at y + 5 in a province with a
        // port and at y + 18 elsewhere.
        if (unit->IsFleet()) barY += HasPort(*unit) ? -kPortFleetBarRise : kFleetBarDrop;
        CVQUnitStatusBar& bar = unit->GetStatusBar();
        // The bar is placed, and its height added, even if it is not drawn, because DrawStatusBars
        // and the hit tests use the stored position later.
        bar.SetPosition(x, barY);
        below += bar.GetHeight() + 1;
        if (!m_holdsSelected) continue;
        // Besides selected units, those the local player could select show their bars, but only
        // while the list holds a selection.
        if (unit->m_selected || (g_player && g_player->CanSelectUnit(unit))) bar.Draw(0);
    }
}

void CVQUnitList::DrawStackStaggered(int layer, bool raised, bool barsOnly) {
    // Aircraft start one step further out, so that their first counter does not cover an army's at
    // the same point: armies lie at 0, -4, -8 and aircraft at -4, -8, -12.
    int shift = layer == kUnitAir ? kStaggerStep : 0;
    const CVQUnit* last = nullptr;
    int lastX = 0, lastY = 0;
    for (auto* node = GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = LiveUnit(node);
        if (!unit || !IsShownOnLayer(*unit, layer)) continue;
        int x, y;
        unit->GetCounterPosition(x, y);
        x -= shift;
        y -= shift;
        if (raised) {
            x -= kRaisedShiftX;
            y -= kRaisedShiftY;
        }
        // Advanced before the barsOnly test, so a skipped unit keeps its place in the stagger and
        // the counters behind it do not move.
        shift += kStaggerStep;
        SUnitCounterSprites& sprites = unit->GetCounterSprites();
        sprites.strip->SetPosition(x, y);
        if (barsOnly && !unit->m_selected) continue;
        const CVQCountry* owner = GetCountry(unit->m_owner);
        // The strip takes its owner's colours before it is drawn; without an owner or a palette it
        // keeps the one it has.
        if (CImageNode* image = sprites.strip->GetImage(); image && owner && owner->counterPalette)
            image->SetPalette(owner->counterPalette);
        DrawCounter(*unit, x, y);
        // Combat and path together choose the marker: fighting with a path shows the battle
        // direction, fighting without one the defence sign, a path alone the plain direction, and
        // a unit at rest none.
        const bool fighting = unit->IsInCombat();
        if (fighting && unit->HasPath())
            DrawAt(*sprites.battleDirection, x, y, unit->m_stripFrame);
        else if (fighting)
            DrawAt(*sprites.defence, x, y, -1);
        else if (unit->HasPath())
            DrawAt(*sprites.direction, x, y, unit->m_stripFrame);
        if (!unit->m_divisions.empty()) {
            if (CImageNode* image = sprites.size->GetImage()) image->SetPalette(GetPalette(kCounterPalette));
            DrawAt(*sprites.size, x, y, unit->m_counterFrame);
        }
        // Only the local player's own fleets show that they carry armies.
        if (unit->IsFleet() && unit->m_owner == LocalViewer() && unit->CountCarriedArmies() > 0) {
            CVQUnitStatusBar& bar = unit->GetStatusBar();
            // The bar is placed before its marker is fetched, since the marker is given no
            // position here.
            bar.SetPosition(x, y + kBarGap);
            if (CSpriteWorld* marker = bar.GetCarriedArmyMarker()) marker->Draw();
        }
        last = unit;
        lastX = x;
        lastY = y;
    }
    CPoint screen;
    // The label belongs to the last counter actually drawn. With barsOnly that is the last
    // selected unit, and if none was drawn there is no label. Unlike the flat mode, this applies
    // at every zoom.
    if (last && MapToScreen(CPoint(lastX, lastY), screen)) DrawStackCountLabel(layer, screen.x, screen.y);
}

void CVQUnitList::TickCounterSprites(int time) {
    auto tick = [time](CVQUnit& unit) {
        // GetCounterSprites would load the pictures, so units that have none yet are left alone.
        if (!unit.HasCounterSprites()) return;
        SUnitCounterSprites& sprites = unit.GetCounterSprites();
        sprites.strip->HandleAnimationTick(time);
        if (sprites.counter) sprites.counter->GetSprite().HandleAnimationTick(time);
    };
    for (auto* node = GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = LiveUnit(node);
        if (!unit) continue;
        tick(*unit);
        // Armies aboard are reached through their fleet's carried list, whose entries may be null.
        if (unit->IsFleet())
            for (CVQUnit* army : unit->m_carried)
                if (army) tick(*army);
    }
}

// Moves the one given sprite from bar to bar, at the positions last stored in the bars. A null
// test lets every unit pass.
void CVQUnitList::DrawStatusBars(int time, bool (*test)(const CVQUnit&), CSpriteWorld* sprite) {
    if (!sprite) return;
    for (auto* node = GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = LiveUnit(node);
        if (!unit || (test && !test(*unit)) || !IsInProvinceOnShow(*unit)) continue;
        const CVQUnitStatusBar& bar = unit->GetStatusBar();
        sprite->SetPosition(bar.GetX(), bar.GetY());
        sprite->Draw();
    }
    (void)time;
}

// Where bars overlap, the unit nearer the front of the list wins.
CVQUnit* CVQUnitList::HitTestStatusBar(int x, int y) const {
    for (auto* node = GetHeadNode(); node; node = node->next)
        if (CVQUnit* unit = LiveUnit(node); unit && unit->GetStatusBar().HitTest(x, y)) return unit;
    return nullptr;
}

CVQUnit* CVQUnitList::HitTestCarriedArmy(int x, int y) const {
    for (auto* node = GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = LiveUnit(node);
        // The empty test also protects front() below, which is undefined on an empty container.
        if (!unit || !unit->IsFleet() || unit->m_carried.empty()) continue;
        if (unit->GetStatusBar().HitTestCarriedArmyMarker(x, y)) return unit->m_carried.front();
    }
    return nullptr;
}

void CVQUnitList::DrawStackCountLabel(int layer, int x, int y) const {
    const CVQCountry* viewer = g_player;
    if (!viewer || !g_backBuffer) return;
    const int labelX = x + kLabelOffsetX;
    const int labelY = y + kLabelOffsetY;
    // Only the label's top left corner has to lie inside the buffer. Testing it before building
    // the text saves counting the stack for a label off screen.
    if (labelX < 0 || labelY < 0 || labelX >= g_backBuffer->GetWidth() || labelY >= g_backBuffer->GetHeight()) return;
    const std::string label = GetStackCountLabel(*viewer, layer);
    if (label.empty()) return;
    CFont& font = g_font8;
    const int width = font.GetTextWidth(label.c_str());
    const int height = std::max(font.GetCellHeight(), 1);
    // A box of colour 0, one pixel wider than the text on either side, backs the label; FillBox
    // cuts off what runs past the edge.
    FillBox(*g_backBuffer, labelX - 1, labelY, labelX + width + 1, labelY + height, 0);
    // White is all bits set: 16 bits per pixel give 65535. Depths of 32 and more are handled
    // apart, because shifting a 32-bit value by 32 is undefined.
    const uint32_t white = g_backBuffer->GetBitsPerPixel() >= 32 ? 0xFFFFFFFFu
                                                                   : (1u << g_backBuffer->GetBitsPerPixel()) - 1u;
    font.DrawLeft(label.c_str(), labelX, labelY, g_backBuffer, white, nullptr);
}

// ---- Flags

void CVQUnitList::RefreshCounterFlags() {
    RefreshCounterFlagsOf(*this);
}

void CVQUnitList::RefreshCounterFlagsOf(const CList<CVQUnit*>& units) {
    for (auto* node = units.GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = LiveUnit(node);
        // Units without a location, such as armies aboard, and retreating ones keep the flag they
        // had.
        if (!unit || unit->GetLocation() == 0 || unit->m_retreating) continue;
        unit->m_exiled = false;
        unit->m_flagPicture = unit->IsShownExiled() ? kExiledFlag
                                                    : CVQCountry::GetFlagBitmapName(unit->GetControllingCountryId());
        // The picture name is stored for every unit that gets this far, but the image is loaded
        // only where counter pictures already exist.
        if (unit->HasCounterSprites()) ShowFlag(unit->GetCounterSprites(), unit->m_flagPicture);
    }
}

// ---- The selection's bars: those of the lists that hold the selected units

void CVQSelectedUnitList::DrawStatusBars(int time, bool (*test)(const CVQUnit&), CSpriteWorld* sprite) {
    for (auto* node = GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = LiveUnit(node);
        if (!unit) continue;
        CVQUnitList* list = unit->GetContainingList();
        // Both calls name the base class on purpose: an unqualified call in the second branch
        // would be dispatched back to this override and recurse without end. That branch, for a
        // unit with no list or an empty one, walks the selection itself.
        if (list && !list->IsEmpty())
            list->CVQUnitList::DrawStatusBars(time, test, sprite);
        else
            CVQUnitList::DrawStatusBars(time, test, sprite);
    }
}

namespace {

// Runs the test on the unit list of each selected unit's province and, for a fleet in a province
// with a port, on the port's fleets as well. The first hit ends the search, and it may be a unit
// that is not selected itself.
template <class Test>
CVQUnit* HitTestSelection(const CVQSelectedUnitList& selection, Test test) {
    for (auto* node = selection.GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = LiveUnit(node);
        CProvince* province = unit ? unit->GetProvince() : nullptr;
        // Units without a province, and removed nodes, have no list to search.
        if (!province) continue;
        if (CVQUnit* hit = test(province->GetUnitList())) return hit;
        if (unit->IsFleet() && province->port)
            if (CVQUnit* hit = test(province->port->GetFleets())) return hit;
    }
    return nullptr;
}

}  // namespace

// The qualified call runs the plain list test on the list handed in, bypassing virtual dispatch.
CVQUnit* CVQSelectedUnitList::HitTestStatusBar(int x, int y) const {
    return HitTestSelection(*this, [x, y](const CVQUnitList& list) { return list.CVQUnitList::HitTestStatusBar(x, y); });
}

CVQUnit* CVQSelectedUnitList::HitTestCarriedArmy(int x, int y) const {
    return HitTestSelection(*this,
                            [x, y](const CVQUnitList& list) { return list.CVQUnitList::HitTestCarriedArmy(x, y); });
}
