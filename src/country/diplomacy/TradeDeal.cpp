/*
 * Moves a bundle of traded amounts between its members, a diplomatic offer, a saved script block
 * and a readable sentence. Signs carry the direction: the sentence lists positive amounts first
 * and negative ones, turned positive, after them. Two tables of member pointers drive the work,
 * one for reading and saving, one for the wording, so a new resource needs an entry in each. Only
 * the ten amounts go through the script; the agreement mark and the item lists come from an offer
 * or a copy.
 */
#include "country/diplomacy/TradeDeal.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "persistence/ScriptReader.h"

#include <cstring>
#include <string>

namespace {

// Read matches these ids and ToScript writes them, so changing one makes deals already saved lose
// that amount on loading.
enum : int32_t {
    kKeyMoney = 259,
    kKeyEscort = 178,
    kKeyIc = 237,
    kKeyTransport = 413,
    kKeyManpower = 476,
    kKeyRareMaterials = 604,
    kKeyEnergy = 605,
    kKeyMetal = 606,
    kKeyOil = 607,
    kKeySupplies = 872,
};

// Pairs a key with a member pointer, which lets loading and saving share one loop table.
struct SDealMember {
    int32_t key;
    float CTradeDeal::*member;
};

// The saved order.
constexpr SDealMember kSavedMembers[] = {
    {kKeyOil, &CTradeDeal::oil},
    {kKeySupplies, &CTradeDeal::supplies},
    {kKeyRareMaterials, &CTradeDeal::rare_materials},
    {kKeyMetal, &CTradeDeal::metal},
    {kKeyEnergy, &CTradeDeal::energy},
    {kKeyMoney, &CTradeDeal::money},
    {kKeyTransport, &CTradeDeal::transport},
    {kKeyEscort, &CTradeDeal::escort},
    {kKeyIc, &CTradeDeal::ic},
    {kKeyManpower, &CTradeDeal::manpower},
};

struct SSentenceMember {
    float CTradeDeal::*member;
    const char* key;
};

// The order of the sentence.
constexpr SSentenceMember kSentenceMembers[] = {
    {&CTradeDeal::supplies, "RESOURCE_SUPPLY"}, {&CTradeDeal::oil, "RESOURCE_OIL"},
    {&CTradeDeal::metal, "RESOURCE_METAL"},     {&CTradeDeal::rare_materials, "RESOURCE_RARE_MATERIALS"},
    {&CTradeDeal::energy, "RESOURCE_ENERGY"},   {&CTradeDeal::money, "RESOURCE_MONEY"},
};

// One side of the sentence: the amounts of the given sign, or "nothing".
void AppendSide(const CTradeDeal& deal, bool given, std::string& text) {
    bool any = false;
    for (const SSentenceMember& entry : kSentenceMembers) {
        const float amount = deal.*entry.member;
        // Zero belongs to neither side. The negated comparisons also drop an amount that is not a
        // number.
        if (given ? !(amount > 0.0f) : !(amount < 0.0f)) continue;
        if (any) text += ", ";
        text += FormatText("%.1f %s", given ? amount : -amount, g_text.Lookup(entry.key));
        any = true;
    }
    if (!any) text += g_text.Lookup("NEG_NOTHING");
}

}  // namespace

CTradeDeal::CTradeDeal() {
    // Valid ids start at 1, so -1 marks an empty slot; a zeroed array would not be told apart by
    // its marker.
    for (auto& list : items)
        for (int& item : list) item = -1;
}

float CTradeDeal::GetAmount(int resource) const {
    switch (resource) {
        case 1:
            return energy;
        case 2:
            return metal;
        case 3:
            return rare_materials;
        case 4:
            return money;
        case 5:
            return supplies;
        default:
            return oil;
    }
}

// Uses the same index mapping as GetAmount; the two switches must be changed together.
void CTradeDeal::SetAmount(float value, int resource) {
    switch (resource) {
        case 1:
            energy = value;
            break;
        case 2:
            metal = value;
            break;
        case 3:
            rare_materials = value;
            break;
        case 4:
            money = value;
            break;
        case 5:
            supplies = value;
            break;
        default:
            oil = value;
            break;
    }
}

void CTradeDeal::InitFromOffer(const STradeOffer& offer) {
    supplies = offer.amounts[0];
    oil = offer.amounts[1];
    energy = offer.amounts[2];
    rare_materials = offer.amounts[3];
    metal = offer.amounts[4];
    money = offer.amounts[5];
    // Either mark alone makes the deal an agreement.
    agreement = offer.agreementMarks[0] || offer.agreementMarks[1];
    std::memcpy(items, offer.items, sizeof(items));
}

void CTradeDeal::Describe(char* buffer, size_t size) const {
    if (!buffer || size == 0) return;
    std::string text = g_text.Lookup(agreement ? "NEG_TA" : "NEG_ONE");
    AppendSide(*this, true, text);
    text += g_text.Lookup("NEG_FOR");
    AppendSide(*this, false, text);
    text += ".";
    // One byte is kept for the terminating zero: a buffer of 10 receives at most 9 bytes of text.
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

int CTradeDeal::Read(CScriptReader* reader) {
    while (reader->NextPairInBlock("trade deal")) {
        // A nested block is skipped whole, even under a known key, so its contents are never taken
        // for amounts.
        if (reader->GetValue().Is(kTokenOpenBrace)) {
            reader->SkipBlock();
            continue;
        }
        const int32_t key = reader->GetKey().GetId();
        // If a key occurs twice, the later value replaces the earlier one.
        for (const SDealMember& entry : kSavedMembers)
            if (entry.key == key) this->*entry.member = ParseScriptFloat(reader->GetValue().GetText());
    }
    return 0;
}

CLSList* CTradeDeal::ToScript() {
    // The tree is newly allocated on each call and this object keeps no pointer to it.
    auto* list = new CLSList;
    for (const SDealMember& entry : kSavedMembers)
        list->Add(new CLSymbol(entry.key, new CLFloat(this->*entry.member)));
    return list;
}
