// Shared by the unit window and its rows; see the header.
#include "screens/UnitWindowPictures.h"

#include "core/DiskFile.h"
#include "country/Country.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"

#include <algorithm>
#include <string>

namespace unit_window {

constexpr int kCountryCount = 444;

// The inner clamp bounds the product to -260..260 before the cast, since casting an infinite or
// huge float to int is undefined; NaN would pass through std::clamp, hence the test before it. 40
// gives 10.4 and so frame 10; 100 gives about 26 and is held to 25.
int MeterFrame(float value) {
    // Not a number reads as empty.
    if (!(value == value)) return 0;
    return std::clamp(static_cast<int>(std::clamp(value, -1000.0f, 1000.0f) * 0.26f), 0, kMeterFrames - 1);
}

// A picture some sprite holds already is there: only the others are looked for on disk, so that
// a list of many rows opens each file once.
namespace {
// The cache is asked first, so the disk is touched only for a picture that is not loaded; a null
// path counts as missing.
bool PictureExists(const char* path) { return path && (FindCachedImage(path) || FileExists(path)); }
}  // namespace

std::unique_ptr<CSprite> Picture(const char* path, int frames, bool solid) {
    if (!PictureExists(path)) return nullptr;
    auto sprite = std::make_unique<CSprite>(path, false);
    if (frames > 1) sprite->SetFrameCount(frames);
    sprite->SetSolid(solid);
    sprite->SetPosition(kParked, kParked);
    return sprite;
}

// The file test needs the full path, while GetPalette takes the bare name.
void ApplyPalette(CSprite* sprite, const char* palette) {
    if (!sprite || !sprite->GetImage()) return;
    const std::string path = std::string("gfx\\palette\\") + palette;
    if (!FileExists(path.c_str())) return;
    if (CPalette* loaded = GetPalette(palette)) sprite->GetImage()->SetPalette(loaded);
}

std::unique_ptr<CVQBtn> CheckBox() {
    auto box = Button("gfx\\interface\\btn_kryssruta_small.bmp");
    // Without this the button would not stay down after a click, and the state read by IsChecked
    // would not last.
    if (box) box->SetAutoRelease(false);
    return box;
}

// State and look are set together: IsChecked reads only the state, the player sees only the look.
void SetChecked(CVQBtn* box, bool checked) {
    if (!box) return;
    box->SetState(checked ? 1 : 0);
    if (checked)
        box->ShowPressed();
    else
        box->ShowNormal();
}

bool IsChecked(const CVQBtn* box) { return box && box->GetState() != 0; }

std::unique_ptr<CVQBtn> Button(const char* path) {
    if (!PictureExists(path)) return nullptr;
    auto button = std::make_unique<CVQBtn>(path, 0);
    button->SetPosition(kParked, kParked);
    return button;
}

std::unique_ptr<CSprite> Flag(int country, bool animated) {
    // Valid countries are 0 to 443; others are turned away before the name lookup.
    if (country < 0 || country >= kCountryCount) return nullptr;
    const std::string path = CVQCountry::GetFlagBitmapName(country);
    auto flag = Picture(path.c_str(), kFlagFrames);
    if (!flag) return nullptr;
    ApplyPalette(flag.get(), "flag palette.bmp");
    if (animated) flag->SetPeriod(kFlagTicksPerFrame);
    return flag;
}

void Park(CSprite* sprite) {
    if (sprite) sprite->SetPosition(kParked, kParked);
}

void Place(CSprite* sprite, int x, int y) {
    if (sprite) sprite->MoveAndDraw(x, y);
}

// The x test keeps a parked sprite from answering, whatever point is asked for.
bool Over(CSprite* sprite, int x, int y) {
    return sprite && sprite->GetPosition().x > kParked && sprite->HitTestPixel(x, y);
}

// Offering one event to several buttons in turn with the same answer stops at the first that takes
// it. The return value tells of a click, which is not the same as the event having been taken.
bool Offer(CVQBtn* button, CVQEvent* event, int& answer) {
    if (!button || answer != kEventNotHandled) return false;
    answer = button->HandleEvent(event);
    return button->WasClicked();
}

}  // namespace unit_window
