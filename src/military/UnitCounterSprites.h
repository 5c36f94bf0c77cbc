// The pictures of one unit's counter on the map, made when the unit is first drawn
// (CVQUnit::GetCounterSprites).
#pragma once

#include <memory>
#include <string>

class CSpriteWorld;
class CUnitSprite;
class CVQUnit;

struct SUnitCounterSprites {
    SUnitCounterSprites();
    ~SUnitCounterSprites();
    SUnitCounterSprites(const SUnitCounterSprites&) = delete;
    SUnitCounterSprites& operator=(const SUnitCounterSprites&) = delete;

    std::unique_ptr<CUnitSprite> counter;  // made when first drawn: it reads the sprite definitions
    std::unique_ptr<CSpriteWorld> strip;
    std::unique_ptr<CSpriteWorld> flag;
    std::unique_ptr<CSpriteWorld> battleDirection;
    std::unique_ptr<CSpriteWorld> direction;
    std::unique_ptr<CSpriteWorld> defence;
    std::unique_ptr<CSpriteWorld> size;
    std::string flagPicture;  // the picture the flag sprite holds
};

// Moves the unit's counter and its strip off the map (-100, -100): an army aboard a carrier.
void MoveCounterOffMap(CVQUnit& unit);
