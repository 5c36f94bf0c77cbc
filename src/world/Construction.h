// A building order under way in a province: its dates, progress and saved "construction" block,
// and the dated event that ends it. The servers and the network checks find it by identity.
#pragma once

#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/ScriptTree.h"
#include "core/VQObj.h"

#include <cstdint>
#include <memory>
#include <string>

class CImage;
class CScriptReader;
class CUnitSprite;
class CVQStatusBar;

class CVQConstruction : public CVQObj, public CVQDynamicObject, public CLScripter {
public:
    CVQConstruction();
    ~CVQConstruction() override;

    // On the tick loop, recomputes the progress; answers whether the event was taken.
    int HandleEvent(CVQEvent* event) override;
    // Reads a construction block after its "{" up to and including its "}"; answers 0. Posts the
    // expiry at the end date once the block is whole, so the key order does not matter.
    int Read(CScriptReader* reader) override;
    CLSList* ToScript() override;

    // The share of the time from start to end that has passed by the date, 0..100 by whole
    // days. An order that starts and ends on the same day is complete.
    int GetProgressPercent(const CGameDate& today) const;

    // The tooltip of the marker or its progress bar under the point: the time left, or an empty
    // text once the end date has come; null when neither is under the point (or not yet drawn).
    // The text stays valid until the next call.
    const char* GetRollOverText(int px, int py);
    // The time left at the date: "" once the end date has come, else the months left
    // ("CONSTRUCTIONREMAIN"), or "CONSTRUCTIONREMAIN2" under one month.
    std::string GetTimeLeftText(const CGameDate& now) const;

    // The marker's graphic (level, action) and map position.
    int markerLevel = 0;
    int markerAction = 0;
    int x = 0;
    int y = 0;

    uint8_t success = 0;
    int flags = 0;
    int lastPercent = 0;  // the progress last shown
    CGameDate startDate;
    CGameDate endDate;
    int country = 0;  // the ordering country's id
    int province = 0;

    // ---- The marker on the map
    // Places the marker at the map point and its progress bar under it.
    void SetPosition(int px, int py);
    // Draws the marker and its progress bar onto the target (null: their own). Both are made at
    // the first drawing, when the map's unit pictures are loaded.
    virtual void DrawMarker(CImage* target);

private:
    void PostExpiry() const;
    void PlaceMarker();

    std::unique_ptr<CUnitSprite> m_marker;
    std::unique_ptr<CVQStatusBar> m_progressBar;
};
