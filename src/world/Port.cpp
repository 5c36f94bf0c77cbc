/*
 * Keeps a port's picture in step with its fleet list: AddFleet and RemoveFleet pick the frame
 * again through GetFrame, while code that edits the public list directly has to call RefreshFrame
 * afterwards.
 */
#include "world/Port.h"

namespace {
// A picture cut into fewer frames (the stand-in picture) keeps its frame.
void ShowFrame(CSpriteWorld& sprite, int frame) {
    if (frame < sprite.GetFrameCount()) sprite.SetFrame(frame);
}
}  // namespace

CVQPort::CVQPort(int seaZone) : seaZone(seaZone) {
    ShowFrame(GetSprite(), kFrameEmpty);
}

CVQPort::~CVQPort() {
    fleets.RemoveAll();
}

int CVQPort::GetFrame() const {
    return fleets.IsEmpty() ? kFrameEmpty : kFrameOccupied;
}

void CVQPort::RefreshFrame() {
    ShowFrame(GetSprite(), GetFrame());
}

void CVQPort::AddFleet(CVQUnit* unit) {
    if (!unit || fleets.Contains(unit)) return;
    fleets.AddTail(unit);
    ShowFrame(GetSprite(), GetFrame());
}

void CVQPort::RemoveFleet(CVQUnit* unit) {
    fleets.Remove(unit);
    ShowFrame(GetSprite(), GetFrame());
}

int CVQPort::Draw(int layer) {
    // The request is cleared for a hidden port too, though nothing is drawn.
    redrawRequest = 0;
    if (visibleFlag) GetSprite().Draw(layer);
    return 0;
}
