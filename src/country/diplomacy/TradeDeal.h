// CTradeDeal: a bundle of resources exchanged between two countries - the items of a trade offer
// and its answer, a trade convoy's cargo, a trade agreement's daily amounts, a country's free
// daily amounts. It reads and writes itself as a script block and describes itself as the
// sentence of the offer windows.
#pragma once

#include "core/ScriptTree.h"

#include <cstddef>

class CScriptReader;

// The trade part of a diplomatic offer: the six amounts in the order the offer carries them
// (supplies, oil, energy, rare materials, metal, money), its two agreement marks and its eight
// lists of other items.
struct STradeOffer {
    float amounts[6] = {};
    bool agreementMarks[2] = {};
    int items[8][5] = {};
};

class CTradeDeal : public CLScripter {
public:
    static constexpr int kItemLists = 8;
    static constexpr int kItemsPerList = 5;

    CTradeDeal();

    CLSList* ToScript() override;
    // The block body after its "{" up to and including its "}"; keys it does not know are passed
    // over. A file that ends inside the block ends it. Answers 0.
    virtual int Read(CScriptReader* reader);

    // By resource index: 0 oil (and any index not listed), 1 energy, 2 metal, 3 rare materials,
    // 4 money, 5 supplies.
    float GetAmount(int resource) const;
    void SetAmount(float value, int resource);

    // The six amounts, the agreement mark and the item lists of an offer; the other amounts stay.
    void InitFromOffer(const STradeOffer& offer);
    // The ten amounts, the agreement mark and the item lists of the other deal.
    void CopyFrom(const CTradeDeal& deal);

    // The offer sentence ("NEG_ONE 10.0 Oil NEG_FOR 20.0 Money."), cut to fit the buffer with its
    // terminating zero; nothing is written for a size of 0.
    void Describe(char* buffer, size_t size) const;

    float supplies = 0.0f;
    float oil = 0.0f;
    float energy = 0.0f;
    float rare_materials = 0.0f;
    float metal = 0.0f;
    float money = 0.0f;
    float transport = 0.0f;
    float escort = 0.0f;
    float ic = 0.0f;
    float manpower = 0.0f;
    bool agreement = false;
    int items[kItemLists][kItemsPerList];
};
