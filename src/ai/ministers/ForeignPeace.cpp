#include "ai/ministers/AIForeignMinister.h"

bool CAIForeignMinister::AnswerPeaceOffer(int, const CVQID&) { return false; }
