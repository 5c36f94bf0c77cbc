// How many research slots a country may fill, and the hourly tidying of a human-played country's
// slots beyond that count. Both read only state every machine shares (the slot array, the teams'
// projects, the base IC and the research rules), so the tidying runs alike on every peer.
#pragma once

class CVQCountry;

// The research rules' slot limit: the maximum slot count rounded to the nearest whole.
int ResearchSlotLimit();
// One slot per IC step of the rules plus one, at least 1 and at most the slot limit. A rules
// value of no IC per slot opens every slot.
int ActiveResearchSlots(const CVQCountry& country);
// A slot beyond the active count loses an idle team; a team still researching there moves to the
// first active slot that is empty or whose team has no project, when there is one. Answers
// whether a slot changed. Every index stays inside the country's slot array.
bool TidyResearchSlots(CVQCountry& country);
