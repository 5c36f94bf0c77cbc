/*
 * Creates a treaty between two countries, ends it when its time runs out, and reads and writes its
 * script block. A treaty made in play gets its terms from Setup, while one from a saved game is
 * filled by Read and then needs RelinkTradeConvoy, because the block holds the convoy's identity
 * and not its pointer. The hourly event drives expiry: the handler tells a human player, asks for
 * the overseas convoy to be cancelled and answers that the treaty is to be deleted. Amounts are
 * held by resource index, and one key table serves both reading and writing them.
 */
#include "country/diplomacy/Treaty.h"

#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/NewIdentity.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/TradeDeal.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "persistence/Game.h"
#include "rules/Global.h"
#include "shell/GameMessages.h"
#include "country/CountryTagTable.h"
#include "military/Unit.h"
#include "persistence/ScriptReader.h"
#include "world/Province.h"

namespace {

// These ids are matched against the reader's tokens and also passed to the written symbols, so
// changing one alters both directions of the saved block.
constexpr int32_t kKeywordCountry = 247;
constexpr int32_t kKeywordMoney = 259;
constexpr int32_t kKeywordExpiryDate = 331;
constexpr int32_t kKeywordIsOversea = 332;
constexpr int32_t kKeywordTradeConvoyId = 333;
constexpr int32_t kKeywordTrade = 354;
constexpr int32_t kKeywordNonAggression = 365;
constexpr int32_t kKeywordCancel = 399;
constexpr int32_t kKeywordPeace = 477;
constexpr int32_t kKeywordRareMaterials = 604;
constexpr int32_t kKeywordEnergy = 605;
constexpr int32_t kKeywordMetal = 606;
constexpr int32_t kKeywordOil = 607;
constexpr int32_t kKeywordEfficiency = 718;
constexpr int32_t kKeywordSupplies = 872;

// The amount keys by resource index.
constexpr int32_t kAmountKeys[6] = {kKeywordOil,           kKeywordEnergy, kKeywordMetal,
                                    kKeywordRareMaterials, kKeywordMoney,  kKeywordSupplies};
// The order in which the block lists them.
constexpr int kWrittenAmounts[6] = {0, 5, 3, 2, 1, 4};

// Maps a script key to its slot in m_amounts: 872 gives 5, 604 gives 3. The -1 for other keys is
// what lets Read go on to its switch.
int AmountIndex(int32_t key) {
    for (int i = 0; i < 6; ++i)
        if (kAmountKeys[i] == key) return i;
    return -1;
}

constexpr int kHalfYearHours = 4320;
constexpr int kMessagePeaceExpiry = 39;
constexpr int kMessageTradeExpiry = 40;
constexpr int kMessageNapExpiry = 41;

CGameDate YearsAfter(const CGameDate& date, int years) {
    CGameDate later(date.GetHour(), date.GetDay(), date.GetMonth(), date.GetYear() + years);
    return later;
}

}  // namespace

CVQTreaty::CVQTreaty(int type, const CVQID& id) {
    SetID(id);
    Setup(type);
}

// Resets the terms but not the identity, so the constructor may call SetID first. Both countries
// return to 0, so a caller has to assign them after this call, not before.
void CVQTreaty::Setup(int type) {
    m_country1 = m_country2 = 0;
    m_type = type;
    m_startDate = GetCurrentDate();
    if (type == kTrade) {
        m_expiryDate = YearsAfter(m_startDate, 100);
    } else if (type == kNonAggression) {
        m_expiryDate = YearsAfter(m_startDate, 2);
    } else {
        m_expiryDate = YearsAfter(m_startDate, 1);
        // 4320 hours are 180 days of 24 hours, which on top of the one year makes about a year and
        // a half.
        m_expiryDate.AddHours(kHalfYearHours);
    }
    std::fill(std::begin(m_amounts), std::end(m_amounts), 0.0f);
    m_efficiency = 1.0f;
    m_active = true;
    m_cancel = true;
    m_isOversea = false;
    m_tradeConvoy = nullptr;
}

int CVQTreaty::HandleEvent(CVQEvent* event) {
    // An hour every machine runs, not a frame's tick: the treaty ends at the same point everywhere.
    if (!event || event->GetType() != _CVQEVT_TIMER_HOUR_) return kEventNotHandled;
    // The expiry hour itself still belongs to the treaty: with an expiry at total hour 1000 it
    // stays at 1000 and ends at 1001.
    if (GetCurrentDate().GetTotalHours() <= m_expiryDate.GetTotalHours()) return kEventNotHandled;
    for (int own : {m_country1, m_country2}) {
        // The range test has to come before the flag lookup, since the country number is used
        // directly as an array index.
        if (own < 0 || own >= kCountryCount || g_humanPlayerFlags[own] != 1) continue;
        const int other = own == m_country1 ? m_country2 : m_country1;
        const CVQCountry* partner = GetCountry(other);
        const int kind = m_type == kTrade ? kMessageTradeExpiry : m_type == kNonAggression ? kMessageNapExpiry
                                                                                            : kMessagePeaceExpiry;
        PostMessageWithSubjectAnd1ArgAt(kind, own, "", partner ? partner->GetName() : "", 0);
        // One message per expiry: the first country flagged as human gets it, and m_country1 is
        // tried before m_country2.
        break;
    }
    // The convoy is named by identity and cancelled by request, not deleted here.
    // CVQCountry::OnConvoyCancel does the removal and puts its escorts and transports back in the
    // country's pools.
    if (m_type == kTrade && m_isOversea && !m_tradeConvoyId.IsNull()) {
        CVQIdentityEventData record;
        record.header.type = _CVQEVT_CONVOY_CANCEL_;
        record.header.addressee = g_allServersID;
        record.object = m_tradeConvoyId;
        CVQEvent::PostRequest(std::make_unique<CVQConvoyEvent>(record));
    }
    // The treaty list deletes it and then rebuilds the treaty flags.
    return kEventHandledDelete;
}

// Fills the caller's object and returns the same pointer, or null for null. The indices must stay
// in step with kAmountKeys; signs are copied unchanged, so a negative amount still means goods
// from the first country to the second.
CTradeDeal* CVQTreaty::MakeTradeDeal(CTradeDeal* deal) const {
    if (!deal) return nullptr;
    deal->agreement = true;
    deal->supplies = m_amounts[5];
    deal->oil = m_amounts[0];
    deal->energy = m_amounts[1];
    deal->rare_materials = m_amounts[3];
    deal->metal = m_amounts[2];
    deal->money = m_amounts[4];
    return deal;
}

void CVQTreaty::RelinkTradeConvoy() {
    // The cast leaves the pointer null when the identity finds nothing or finds an object that is
    // not a convoy, so a stale pointer never survives this line.
    m_tradeConvoy = dynamic_cast<CConvoy*>(LookupDynamicObject(m_tradeConvoyId));
    // A convoy that did not survive is asked for again where the game's authority is; peers get
    // it from there.
    if (m_tradeConvoy || !IsAuthoritative()) return;
    CVQCountry* receiver = GetCountry(m_country1);
    CVQCountry* sender = GetCountry(m_country2);
    if (!receiver || !sender) return;
    receiver->ResetCapital();
    sender->ResetCapital();
    const int to = ConvoyPortToward(*receiver, m_country2);
    const int from = ConvoyPortToward(*sender, m_country1);
    // A port number below 1 or one without a province ends the attempt, leaving the treaty without
    // a convoy pointer.
    if (from < 1 || to < 1 || !GetProvince(from) || !GetProvince(to)) return;
    // The second country owns the convoy, which runs from its port to the first country's. The
    // treaty's identity goes along so that OnCreateTradeConvoy can find this treaty and set its
    // convoy pointer and identity; nothing is linked here.
    sender->RequestCreateTradeConvoy(CVQCountry::DrawIdentity(), from, to, GetID());
}

// Keys may come in any order, except that the countries are told apart by position. An absent key
// leaves its member as it was, so a default-constructed treaty ends with zero amounts and
// efficiency 1, matching what ToScript omits.
int CVQTreaty::Read(CScriptReader* reader) {
    while (reader->NextPair()) {
        const int32_t key = reader->GetKey().GetId();
        const CToken& value = reader->GetValue();
        const bool isBlock = value.Is(kTokenOpenBrace);
        const int amount = AmountIndex(key);
        if (amount >= 0) {
            m_amounts[amount] = ParseScriptFloat(value.GetText());
            continue;
        }
        switch (key) {
            // The first country key fills m_country1 and later ones m_country2. Swapping them
            // would reverse the direction of every amount. The counter is not reset here, so each
            // Read needs a fresh object.
            case kKeywordCountry:
                (m_countriesRead++ == 0 ? m_country1 : m_country2) = CountryIdFromTag(value.GetText());
                break;
            case kKeywordType:
                // Any word other than the trade and non-aggression keywords becomes kOther,
                // including the peace keyword that ToScript writes for it.
                m_type = value.GetId() == kKeywordTrade           ? kTrade
                         : value.GetId() == kKeywordNonAggression ? kNonAggression
                                                                  : kOther;
                break;
            case kKeywordStartDate:
            case kKeywordExpiryDate:
                if (!isBlock) reader->Fail("No Left Curly");
                (key == kKeywordStartDate ? m_startDate : m_expiryDate).Read(*reader);
                break;
            case kKeywordEfficiency:
                m_efficiency = ParseScriptFloat(value.GetText());
                break;
            case kKeywordIsOversea:
                m_isOversea = value.GetId() == kKeywordYes;
                break;
            case kKeywordCancel:
                m_cancel = value.GetId() == kKeywordYes;
                break;
            case kKeywordTradeConvoyId:
            case kKeywordId: {
                if (!isBlock) reader->Fail("Illegal thingie");
                CVQID id;
                if (ReadID(id, *reader) != 0) reader->Fail("Illegal thingie");
                if (key == kKeywordId)
                    SetID(id);
                else
                    m_tradeConvoyId = id;
                break;
            }
            default:
                reader->Fail("Illegal thingie");
        }
    }
    // Done after the loop because the id key may stand anywhere in the block; only a treaty still
    // without an identity takes a new one.
    if (GetID().IsNull()) SetID(CVQID(kIdTypeFirstDynamic, TakeNewIdentity().id));
    return 0;
}

CLSList* CVQTreaty::ToScript() {
    auto* list = new CLSList;
    list->Add(new CLSymbol(kKeywordId, GetID().ToScriptNode()));
    // The convoy's identity is saved only while it still resolves to a living convoy. Otherwise
    // the key is left out, and after loading RelinkTradeConvoy finds none and can ask for a new
    // one.
    if (m_isOversea && !m_tradeConvoyId.IsNull() &&
        dynamic_cast<CConvoy*>(LookupDynamicObject(m_tradeConvoyId)))
        list->Add(new CLSymbol(kKeywordTradeConvoyId, m_tradeConvoyId.ToScriptNode()));
    list->Add(new CLSymbol(kKeywordIsOversea, new CLBool(m_isOversea)));
    const int32_t type = m_type == kTrade           ? kKeywordTrade
                         : m_type == kNonAggression ? kKeywordNonAggression
                                                    : kKeywordPeace;
    list->Add(new CLSymbol(kKeywordType, new CLIdentifier(type)));
    list->Add(new CLSymbol(kKeywordCountry, new CLID(CVQID(kIdTypeCountry, m_country1))));
    list->Add(new CLSymbol(kKeywordCountry, new CLID(CVQID(kIdTypeCountry, m_country2))));
    list->Add(new CLSymbol(kKeywordStartDate, m_startDate.ToScript()));
    list->Add(new CLSymbol(kKeywordExpiryDate, m_expiryDate.ToScript()));
    for (int i : kWrittenAmounts)
        if (m_amounts[i] != 0.0f) list->Add(new CLSymbol(kAmountKeys[i], new CLFloat(m_amounts[i])));
    // Full efficiency is left out because it is the member's default: 0.85 is written, 1.0 is not.
    if (m_efficiency < 1.0f) list->Add(new CLSymbol(kKeywordEfficiency, new CLFloat(m_efficiency)));
    // Written for both values, because the member's default is false while Setup makes it true;
    // leaving out a true would lose it on loading.
    list->Add(new CLSymbol(kKeywordCancel, new CLBool(m_cancel)));
    return list;
}
