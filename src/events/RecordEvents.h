// The event classes over the payload records whose layouts EventRecords.h knows, the classes of
// variable length (a count inside the block says how long it is), and CVQRawEvent, which stands in
// for every class whose layout is not known yet by keeping its bytes as they came. The event
// factory rebuilds received packets as these; senders build them from their records.
#pragma once

#include "events/EventClasses.h"
#include "events/VQEvent.h"

#include <memory>
#include <optional>
#include <span>

class CVQPauseEvent : public CVQEventTemplate<CVQPauseEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQFloatEvent : public CVQEventTemplate<CVQFloatEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQIntFloatEvent : public CVQEventTemplate<CVQIntFloatEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

// An identity and a value: the object the event concerns (a convoy, a research team, a leader ...).
class CVQIdentityEvent : public CVQEventTemplate<CVQIdentityEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQConvoyEvent : public CVQEventTemplate<CVQConvoyEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQGiveTeamEvent : public CVQEventTemplate<CVQGiveTeamEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQGiveLeaderEvent : public CVQEventTemplate<CVQGiveLeaderEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQRevealLeaderLoyaltyEvent : public CVQEventTemplate<CVQIdentityEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQRevealMinisterLoyaltyEvent : public CVQEventTemplate<CVQIdentityEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

// The end of a construction, run at its end date by the province that holds it.
class CVQConstructionSpriteEvent : public CVQEventTemplate<CVQConstructionSpriteEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQVpEvent : public CVQEventTemplate<CVQVpEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQUnitEvent : public CVQEventTemplate<CVQUnitEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQUnitFinishedEvent : public CVQEventTemplate<CVQUnitFinishedEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQActivateLeaderEvent : public CVQEventTemplate<CVQActivateLeaderEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQReplaceLeaderEvent : public CVQEventTemplate<CVQReplaceLeaderEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQDiplomaticEvent : public CVQEventTemplate<CVQDiplomaticEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CTeamPictureEvent : public CVQEventTemplate<CTeamPictureEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

// APPMSG_COUNTRY (3): a player's country choice, to the game-wide chain.
class CVQSetCountryEvent : public CVQEventTemplate<CVQSetCountryEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    CVQSetCountryEvent(int32_t playerNumber, int32_t country, uint8_t hostFlag);
};

// _CVQEVT_PLAYER_DATA_ (9): the host's announcement of one player slot.
class CVQSendPlayerEvent : public CVQEventTemplate<CVQSendPlayerEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

// A class whose block holds a count of entries: its data size is the base length plus the
// entries the count names.
template <class T>
class CVQCountedEventTemplate : public CVQEvent {
public:
    // A block made by EncodeRecord.
    explicit CVQCountedEventTemplate(EventBlock block) : CVQEvent(std::move(block)) {}
    // The data of a received packet whose count was checked (CheckReceivedBlock).
    CVQCountedEventTemplate(SFromPacket, std::span<const uint8_t> data)
        : CVQEvent(PadReceivedBlock(data)), m_fromPacket(1) {}

    int GetDataSize() const override {
        const std::optional<size_t> length = EventDataLength(GetData());
        return static_cast<int>(length && *length <= GetData().size() ? *length : GetData().size());
    }
    CVQID GetSecondID() const override { return ReadSecondIdentity(GetData()); }
    bool IsFromPacket() const { return m_fromPacket != 0; }
    // False when the block does not hold its record.
    bool GetRecord(T& record) const { return DecodeRecord(GetData(), record); }

private:
    uint8_t m_fromPacket = 0;
};

// A chat line (0), to the game-wide chain. A system line has sender -1, addressed player -1
// and audience 0.
class CVQChatEvent : public CVQCountedEventTemplate<CVQChatEventData> {
public:
    using CVQCountedEventTemplate::CVQCountedEventTemplate;
    explicit CVQChatEvent(const CVQChatEventData& record) : CVQCountedEventTemplate(EncodeRecord(record)) {}
};

class CVQUnitMovePathEvent : public CVQCountedEventTemplate<CVQUnitMovePathEventData> {
public:
    using CVQCountedEventTemplate::CVQCountedEventTemplate;
};

class CVQConvoyPathEvent : public CVQCountedEventTemplate<CVQConvoyPathEventData> {
public:
    using CVQCountedEventTemplate::CVQCountedEventTemplate;
};

class CVQOptionsEvent : public CVQCountedEventTemplate<CVQOptionsEventData> {
public:
    using CVQCountedEventTemplate::CVQCountedEventTemplate;
};

class CVQCreatePeaceOfferEvent : public CVQCountedEventTemplate<CVQCreatePeaceOfferEventData> {
public:
    using CVQCountedEventTemplate::CVQCountedEventTemplate;
};

// ---- Battle events ---------------------------------------------------------------------------------
// Constructors take the fields in record order. Unless a class says otherwise, a new event runs here
// only; the battle code sets send as well before it processes or queues it.

// A battle's life: 30 create and 33 delete (to the province), 40 round, 41 started (to the battle),
// 42 ended (to the combat server). The round event is dated one game hour after `date`, which
// decides when the scheduler delivers it, and is never sent: every machine runs its own rounds.
class CVQCombatEvent : public CVQEventTemplate<CVQCombatEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    CVQCombatEvent(uint16_t code, const CVQID& addressee, int32_t combatType, const CVQID& battle,
                   const CGameDate& date);
};

// A battle's round counter (39), to the battle it names; sent and run here.
class CVQCombatIntEvent : public CVQEventTemplate<CVQCombatIntEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    CVQCombatIntEvent(const CVQID& addressee, int32_t combatType, const CVQID& battle, int32_t round);
};

// A retreat (43), to the battle: a unit, or the null identity for the whole side, and the province
// asked for (0 for none); sent and run here.
class CVQRetreatEvent : public CVQEventTemplate<CVQRetreatEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    CVQRetreatEvent(const CVQID& battle, const CVQID& unit, int32_t province, uint8_t side);
};

// A won battle (133), to one winning country, with every losing country; sent and run here.
class CVQBattleWonEvent : public CVQCountedEventTemplate<CVQBattleWonEventData> {
public:
    using CVQCountedEventTemplate::CVQCountedEventTemplate;
    // More losers than a packet holds are cut to kMaxLosers.
    CVQBattleWonEvent(const CVQID& country, int32_t province, uint16_t airBattle, const CVQID& battle,
                      std::span<const int32_t> losers, bool firstCountry);
};

// A lost battle (134), to a losing country; sent and run here.
class CVQBattleLostEvent : public CVQEventTemplate<CVQBattleLostEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    CVQBattleLostEvent(const CVQID& country, int32_t province, uint16_t decisive, const CVQID& battle);
};

// A killed leader's replacement (150), to the leader server; run here (on the host).
class CVQRequestReplacementLeaderEvent : public CVQEventTemplate<CVQRequestReplacementLeaderEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    CVQRequestReplacementLeaderEvent(int32_t country, const CVQID& unit, const CVQID& leader);
};

// A move order (58), to the unit server; run here (on the host).
class CVQUnitMoveAddDestEvent : public CVQEventTemplate<CVQUnitMoveAddDestEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    // `replacePath` 1 replaces the unit's path, 0 appends to it; a cleared date for no earliest start.
    CVQUnitMoveAddDestEvent(const CVQID& unit, uint16_t province, uint8_t replacePath,
                            const CGameDate& earliest);
    // The order with every field zero, for callers that fill it themselves.
    static std::unique_ptr<CVQUnitMoveAddDestEvent> InitEmpty();
};

// Fort damage (47), to the province.
class CVQFortressEvent : public CVQEventTemplate<CVQFortressEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    CVQFortressEvent(const CVQID& province, float landDamage, float coastalDamage);
};

// A unit or division and its battle (31, 32, 34 to 38), to the battle, which it also names.
class CVQCombatUnitEvent : public CVQEventTemplate<CVQCombatUnitEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    CVQCombatUnitEvent(uint16_t code, const CVQID& addressee, const CVQID& battle, const CVQID& unit,
                       uint8_t side);
};

// A division's combat losses (331), to the division, credited to a country (0 for none).
class CVQDivisionLossesEvent : public CVQEventTemplate<CVQDivisionLossesEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    CVQDivisionLossesEvent(const CVQID& division, int32_t creditedCountry, float strength,
                           float organisation);
};

// A bombardment's damage (284), to the province.
class CVQBombardEvent : public CVQEventTemplate<CVQBombardData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    CVQBombardEvent(const CVQID& province, int32_t attacker, float rareMaterials, float energy, float metal,
                    float oil, std::span<const float, CVQBombardData::kBuildingTypes> buildings,
                    uint8_t reportOnly);
};

// A change of a province value (287 to 291; the battles use 288, manpower), to the province.
class CVQProvinceIncomeEvent : public CVQEventTemplate<CVQProvinceIncomeData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    CVQProvinceIncomeEvent(uint16_t code, const CVQID& province, float change);
};

// A dissent change (344; 345 from the nuclear pool), to the country.
class CVQDissentEvent : public CVQEventTemplate<CVQDissentEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    CVQDissentEvent(uint16_t code, const CVQID& country, float change);
};

// A building change in a province (370), to the province's owner.
class CVQAddBuildingEvent : public CVQEventTemplate<CVQAddBuildingEvenData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    CVQAddBuildingEvent(const CVQID& country, int32_t buildingType, float amount, int32_t province);
};

// A change of a province's victory points (377), to the province's owner.
class CVQProvinceKeypointsEvent : public CVQEventTemplate<CVQProvinceKeypointsData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    CVQProvinceKeypointsEvent(const CVQID& country, int32_t province, int32_t change);
};

// A naval battle's distance and positions (477), to the battle.
class CVQNavalCombatStatEvent : public CVQEventTemplate<CVQNavalCombatStatEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    CVQNavalCombatStatEvent(const CVQID& battle, float distance, float attackerPosition,
                            float defenderPosition);
};

// An event of a class whose record layout is not known here: its bytes, as long as the
// catalogue says the class is (longer when more arrived), and nothing read from them but the
// header, the count and the second identity the class table names.
class CVQRawEvent : public CVQEvent {
public:
    // A block built by the sender.
    CVQRawEvent(EEventClass eventClass, EventBlock block);
    // The data of a received packet, zero-padded up to the class's length.
    CVQRawEvent(SFromPacket, EEventClass eventClass, std::span<const uint8_t> data);

    int GetDataSize() const override;
    CVQID GetSecondID() const override;
    EEventClass GetEventClass() const { return m_eventClass; }
    bool IsFromPacket() const { return m_fromPacket != 0; }

private:
    EEventClass m_eventClass;
    uint8_t m_fromPacket = 0;
};

