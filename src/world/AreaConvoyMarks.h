// The convoy marks of the areas (`CVQOwnerArea::convoys`: 0 for a convoy's start, 1 for its end).
// The hourly route check marks through here, so that it clears exactly the areas it marked
// instead of every area of the map; an area deleted in between leaves the record.
#pragma once

class CConvoy;
class CVQOwnerArea;

void MarkAreaConvoy(CVQOwnerArea& area, int side, CConvoy* convoy);
void ClearAreaConvoyMarks();
// Takes the convoy off every marked area's lists.
void RemoveAreaConvoyMarks(CConvoy* convoy);
