// CShowDots: red dots on the map at province centres. At rest they mark the battles while the
// player's country is at war; the locate commands show the player's armies, fleets or air units
// for ten game days instead. The player makes one and puts it in the display list.
#pragma once

#include "core/List.h"
#include "core/VQObj.h"

#include <memory>

class CSpriteWorld;
class CVQPlayer;

class CShowDots : public CDrawable {
public:
    enum EMode : int { kBattles = 0, kArmies = 1, kFleets = 2, kAirUnits = 3 };
    static constexpr int kRedDot = 0;
    static constexpr int kPinkDot = 1;
    // How long the locate dots stay: ten game days.
    static constexpr int kLocateHours = 240;

    explicit CShowDots(CVQPlayer* player);
    ~CShowDots() override;

    // A new, empty entry list; modes 1 to 3 fill it from the player's units.
    void SetMode(int mode);
    // Forgets the dots shown; the mode stays.
    void Forget();
    // Queues the local event that returns the dots to mode 0 ten game days from now.
    void ScheduleCancel();
    // The locate commands: the player's armies (1), fleets (2) or air units (3) for ten days.
    void Locate(int mode);
    int Draw(int layer = 0) override;

    int GetMode() const { return m_mode; }
    // Low 16 bits a province id, high 16 bits the sprite index.
    const CList<int>& GetEntries() const { return *m_entries; }
    CSpriteWorld* GetSprite(int index) const { return m_sprites[index].get(); }

private:
    void DrawDot(int sprite, int province);

    CVQPlayer* m_player;  // not owned
    int m_mode = kBattles;
    std::unique_ptr<CSpriteWorld> m_sprites[2];
    std::unique_ptr<CList<int>> m_entries;
};
