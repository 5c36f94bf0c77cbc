// What a unit's counter shows: the colour (country), the picture row, the type on the strip and
// the level; and whether the unit sprite definitions hold such a picture.
#pragma once

struct SCounterPicture {
    static constexpr int kNeutralColour = 164;  // the colour shown when a country has no picture
    int colour = kNeutralColour;
    int row = 0;
    int strip = 31;  // the division type the strip shows; 31 none
    int level = 1;
    int display[2] = {0, 10};  // the two values the counter shows (a dropped paratrooper's differ)
};

// A definition exists for the colour and row (at any level) / at that level.
bool HasCounterRow(int colour, int row);
bool HasCounterPicture(int colour, int row, int level);
