// CVQCountry, a country in play, reached by its identity {3, id} through g_countries; the
// session's country objects are owned by g_countryObjects. The object holds the country's whole
// state - government, espionage and diplomacy per other country, technology, economy,
// production, forces and their factors, map lists, capital and leaders - as fixed tables indexed
// by country id, province id or type, with its construction and destruction, the small
// predicates and capital choices, and the handling of what the servers publish.
#pragma once

#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/List.h"
#include "core/VQObj.h"
#include "country/BaseVP.h"
#include "country/CountryTagTable.h"
#include "country/politics/DomesticPolicy.h"
#include "country/diplomacy/TradeDeal.h"
#include "military/Leader.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CAirBase;
class CLSList;
class CCombatValues;
class CProvince;
using CUnitStrength = CCombatValues;
class CAlliedArea;
class CConvoy;
class CDivision;
class CDivisionTemplate;
class CDevelopment;
class CDivisionDevelopment;
class CMinisterReplacement;
class CPalette;
class CSprite;
class CTechnologyProject;
class CTechnologyTeam;
class CVQLandArea;
class CVQOwnerArea;
class CVQTreaty;
class CVQAlliance;
class CVQDiplomacy;
class CVQLeader;
class CVQPeaceOffer;
class CVQPreferences;
class CVQUnit;
struct CMinisterPersonality;
class CVQSelectedUnitList;
class CTechnologyProject;

// One country's relation entry toward another, held by the country's diplomatic record. Most
// bytes are derived (RecomputeRelationFlags, the treaty upkeep); value, frustration, the dates and
// the trade, access and refuse-trade bytes are saved.
struct CVQDipRelation {
    int32_t tag = 0;            // the other country's id
    CGameDate warned;           // the last warning
    CGameDate guaranteed;       // from then on the owner guarantees the other's independence
    CVQCountry* owner = nullptr;
    float frustration = 0.0f;
    float relation = 0.0f;      // the relation value, -200..200
    uint8_t war = 0;            // at war
    uint8_t warDeclared = 0;    // a declaration of war between the two is under way on the host
    uint8_t refuseTrade = 0;
    uint8_t invited = 0;        // an alliance invitation or join request from the owner is under way
    uint8_t allied = 0;         // the two share an alliance that is not dissolved
    uint8_t sameSide = 0;       // the two fight on the same side of a war
    uint8_t peaceOffer = 0;     // a peace offer between the two exists
    uint8_t trade = 0;          // a trade agreement holds between the two
    uint8_t nonAggression = 0;  // a non-aggression pact holds between the two
    uint8_t access = 0;         // the owner may move through the other country
    uint8_t warCancel = 0;      // suspends the war byte for IsAtWarWith

    // The value clamped to -200..200.
    float GetRelation() const;
    void SetGuaranteedDate(const CGameDate& date) { guaranteed = date; }
    // The saved fields (tag, dates, frustration, value, refuse trade, trade, non-aggression, access).
    void CopyFrom(const CVQDipRelation& other);
    // The "relation" block: Read takes it after its "{" up to and including its "}".
    int Read(class CScriptReader* reader);
    CLSList* ToScript() const;
};

// Resource indices of every per-resource array: 0 oil, 1 energy, 2 metal, 3 rare materials,
// 4 money, 5 supplies.
constexpr int kResourceOil = 0;
constexpr int kResourceEnergy = 1;
constexpr int kResourceMetal = 2;
constexpr int kResourceRareMaterials = 3;
constexpr int kResourceMoney = 4;
constexpr int kResourceSupplies = 5;
constexpr int kResourceCount = 6;
// The rebel country, always at war with everyone; the pseudo-country passed over with 0 and it.
constexpr int kRebelCountry = 443;
constexpr int kPseudoCountry = 163;

constexpr int kCountryDivisionTypes = 31;
constexpr int kCountryBrigadeTypes = 51;
constexpr int kCountryBuildingTypes = 37;
constexpr int kCountryMissionTypes = 32;
constexpr int kCountryProvinceSlots = 10000;
constexpr int kMinisterPositions = 10;
constexpr int kIdeaSlots = 3;
// A strategic move that cannot be made in any time worth counting.
constexpr int kMaxTravelDays = 9999;

class CVQCountry : public CVQObj, public CVQStaticObject {
public:
    // A country with every default; its identity stays {0, 0} until the factory sets it.
    CVQCountry();
    ~CVQCountry() override;

    // Hands the event to the handler of its code; a code without one takes the default path
    // (ForwardUnhandledEvent). Answers the handler's answer.
    int HandleEvent(CVQEvent* event) override;
    // The default path: the month, year and game start reach the diplomatic record only; the
    // refresh reaches nobody; any other event goes to the units in list order until one answers
    // non-zero, then to the diplomatic record whatever they answered.
    void ForwardUnhandledEvent(CVQEvent* event);
    // The country's diplomatic record, last on the default path. Answers its answer; 0 while
    // the record handles no event of its own.
    virtual int HandDiplomaticRecord(CVQEvent* event);

    // The country block of scenarios and saved games: Read takes it after its "tag" up to and
    // including its "}" and answers 0; ToScript builds it for the saved-game writer.
    int Read(CScriptReader* reader) override;
    CLSList* ToScript();

    // ---- The rule tables' sub-blocks of the country block. Each writer answers a new list the
    // caller owns; each reader takes the block after its "{" up to and including its "}" and
    // answers 0. A key naming no type ends the reading through the reader's Fail.
    CLSList* UpgradeTemplatesToScript();
    CLSList* ModelListsToScript(int set);  // 0 allowed, 1 obsolete
    static CLSList* ModelListToScript(int type, const std::vector<short>& list);
    CLSList* TypeModifiersToScript(int divisionType);
    CLSList* UnitModifiersToScript();
    CLSList* AllowedDivisionsToScript();
    CLSList* AllowedBrigadesToScript();
    CLSList* AllowedBuildingsToScript();
    CLSList* BuildingEffModToScript();
    CLSList* BuildingProdModToScript();
    CLSList* ConvoyProdModToScript();
    CLSList* MissionEfficiencyToScript();
    CLSList* MaxPositioningToScript();
    CLSList* MinPositioningToScript();
    int ReadUpgradeTemplates(CScriptReader& reader);
    int ReadAllowedDivisions(CScriptReader& reader);
    int ReadAllowedBrigades(CScriptReader& reader);
    int ReadModelLists(CScriptReader& reader, int set);
    int ReadTypeModifiers(CScriptReader& reader, int divisionType);
    int ReadUnitModifiers(CScriptReader& reader);
    int ReadAllowedBuildings(CScriptReader& reader);
    int ReadBuildingEffMod(CScriptReader& reader);
    int ReadBuildingProdMod(CScriptReader& reader);
    int ReadConvoyProdMod(CScriptReader& reader);
    int ReadMissionEfficiency(CScriptReader& reader);
    int ReadMaxPositioning(CScriptReader& reader);
    int ReadMinPositioning(CScriptReader& reader);
    // The leaders file "db\leaders\leaders<TAG>" into the leader table; nothing when absent.
    void ReadLeadersFile(CScriptReader& reader);
    // The AI preference file: ChooseAIFile picks it by tag and year and reads it; ReadAIFile
    // reads the named one (empty: choose) and, unless told not to, announces the upgrade
    // switches. Both do nothing on a network client that does not host.
    void ChooseAIFile();
    void ReadAIFile(const char* name, bool skipAnnouncements);

    // The country id, 0 to 443.
    int GetIndex() const { return GetID().id; }
    // Computer-run kinds answer true.
    virtual bool IsAI() const { return false; }
    // Played by the human at this machine (in a network game: through the first slot holding it).
    bool IsLocalHuman() const;

    // The diplomacy record's war summary: 1 while the country is at war with at least one
    // existing country. The diplomacy code keeps it; the music chooses its list by it.
    uint8_t GetWarSummary() const { return m_atWarWithAnyone; }
    void SetWarSummary(uint8_t atWar) { m_atWarWithAnyone = atWar; }

    bool IsAtWarWith(int countryId) const;
    bool MayEnterTerritoryOf(int countryId) const;
    bool IsAlliedWith(int countryId) const { return GetRelation(countryId).allied != 0; }
    bool HasOverlord() const { return overlord != 0; }
    // Whether the country's units and convoys may use the province: a sea province unless its
    // strait is closed to the country; land it owns, or land of an owner that grants access, is
    // its overlord or vassal, or shares its alliance (any held land without a controller too).
    bool CanUseProvince(const class CProvince* province) const;
    // The province that supplies the province's land area: the capital when the area holds it,
    // else an own stocked province of the area, else one found through neighbouring areas of
    // the country, its allies, vassals and access givers (`origin`, this country when null).
    // `seen` collects the areas walked. 0 when none.
    int MarkConnectedAreas(class CProvince* province, std::vector<const CVQOwnerArea*>& seen, CVQCountry* origin = nullptr);
    // The first country this one gave military control to (444 when none), and whether that
    // controller is id 0 or not run by the computer.
    std::pair<int, bool> GetMilitaryController() const;
    float GetRelationModifierFactor(int category, int other) const;
    CVQDipRelation& GetRelation(int other);
    const CVQDipRelation& GetRelation(int other) const;
    CVQDiplomacy& GetDiplomacy() { return *m_diplomacy; }
    const CVQDiplomacy& GetDiplomacy() const { return *m_diplomacy; }
    // The first province of the province list that has a port and is owned by the country; 0 when none.
    int GetCapitalProvinceOwnerIndex() const;

    // War, peace and alliance membership operations (their handlers are in the table above).
    // Relation and frustration toward the other country: clamped to -200..200 and copied into
    // the other country's entry, so the two agree.
    void ChangeRelation(float delta, int other);
    void ChangeFrustration(float delta, int other);
    void JoinAlliance(int countryId, const CVQID& alliance);
    void LeaveAlliance(int countryId, const CVQID& alliance);
    void MakePeaceWith(int other);
    void StartWarWith(int other);
    void LeaveWar(int other, bool statusQuo, bool loser);
    void EndWarSide(struct SWarSideRecord& own, struct SWarSideRecord& opposing);
    // The coup of the actor against this country, carried out or failed, with its messages; a
    // failed coup by spies costs the actor a spy in this country before the messages.
    void CarryOutCoup(CVQCountry& actor, bool success, bool spyCaught);
    static void CedeOccupiedProvinces(int from, int to);
    static void ReturnOccupiedProvinces(int occupier, int owner);

    // The capital while the country controls it, else the fallback.
    int GetCapitalProvince() const;
    // The area-graph area of that province; null when it has none.
    const class CVQOwnerArea* GetCapitalArea() const;
    bool IsInFriendlyCapitalArea(const class CProvince* province) const;
    // One of the country's national (core) provinces.
    bool IsNationalProvince(int province) const;
    // The first owned province with a port that the country controls; 0 when none.
    int GetFirstPortProvince() const;
    // The sailing distance x 100 from the nearest naval base the country may use, whose sea
    // reaches the province's port sea; 0 when none does.
    float GetNearestUsablePortDistance(int province) const;
    void UpdateCapitalDistances();
    float GetTransportCapacityRatio(int extra) const;
    // The whole days of a strategic move of the unit to the province.
    int GetUnitTravelDays(const CVQUnit* unit, int target) const;
    // Chooses the fallback capital while the country controls neither its capital nor the
    // current fallback; true when it chose.
    bool ResetCapital();
    // Whether ResetCapital would choose now.
    bool MustResetCapital() const;
    void UpdateCapitalFallback();

    void SetDissent(float value);
    void AddOilNeed(int province, float amount);
    void AddSupplyNeed(int province, float amount);
    float GetBuildingResourceTotal(int resource) const;
    // The divisions of each type in units, outside units and still to come from production.
    void CountDivisionsByType();
    // One upgrade template per division and brigade type, by the kind of the type's first model.
    void InitUnitTemplates();

    virtual int AddLandArea(CVQLandArea* area);
    virtual void RemoveLandArea(CVQLandArea* area);
    virtual void AddAlliedArea(CAlliedArea* area);
    virtual bool RemoveAlliedArea(CAlliedArea* area);

    // ---- Event handlers, one per event code (HandleEvent picks them). Each answers 3 when it
    // consumed the event and 0 when not; a handler whose object no longer exists answers 3.
    // OnSetGodMode takes the new flag, OnKillLeader a flag (1 for 153), and DailyEspionage the
    // money paid for intelligence today.
    virtual int OnTickProgress(CVQEvent* event);
    virtual void DailyEspionage(float money);
    virtual int OnSetGodMode(bool enable);
    virtual int OnCountryBroken(CVQEvent* event);
    virtual int OnScorchUnit(CVQEvent* event);
    virtual int OnStandUnit(CVQEvent* event);
    virtual int OnPrioUnit(CVQEvent* event);
    virtual int OnPrioProvince(CVQEvent* event);
    virtual int OnCanReinforceUnit(CVQEvent* event);
    virtual int OnCanUpgradeUnit(CVQEvent* event);
    virtual int OnCanUpgradeUnitType(CVQEvent* event);
    virtual int OnCanUpgradeBrigadeType(CVQEvent* event);
    virtual int OnStartDevelopment(CVQEvent* event);
    virtual int OnDeployDevelopment(CVQEvent* event);
    virtual int OnDeployToPool(CVQEvent* event);
    virtual int OnSendToConvoys(CVQEvent* event);
    virtual int OnConvoyCancel(CVQEvent* event);
    virtual int OnDeployToConvoys(CVQEvent* event);
    virtual int OnRedeployUnit(CVQEvent* event);
    virtual int OnGetTech(CVQEvent* event);
    virtual int OnBreakGuarantee(CVQEvent* event);
    virtual int OnDiplomaticEvent(CVQEvent* event);
    virtual int OnChangeTag(CVQEvent* event);
    virtual int OnEndPuppet(CVQEvent* event);
    virtual int OnEndMastery(CVQEvent* event);
    virtual int OnExecuteEvent(CVQEvent* event);
    virtual int OnGameStarted(CVQEvent* event);
    virtual int OnExecChangePolicy(CVQEvent* event);
    virtual int OnCreateConvoy(CVQEvent* event);
    virtual int OnCreateTradeConvoy(CVQEvent* event);
    virtual int OnInitMinister(CVQEvent* event);
    virtual int OnChangeMinister(CVQEvent* event);
    virtual int OnChangeIdea(CVQEvent* event);
    virtual int OnAddMinister(CVQEvent* event);
    virtual int OnShadowMinister(CVQEvent* event);
    virtual int OnOfferMilitaryAccess(CVQEvent* event);
    virtual int OnExecAcceptMilitaryAccess(CVQEvent* event);
    virtual int OnExecDeclineMilitaryAccess(CVQEvent* event);
    virtual int OnExecCancelMilitaryAccess(CVQEvent* event);
    virtual int OnExecRevokeMilitaryAccess(CVQEvent* event);
    virtual int OnExecGuarantee(CVQEvent* event);
    virtual int OnOfferAnnexation(CVQEvent* event);
    virtual int OnExecSetAnnexation(CVQEvent* event);
    virtual int OnExecDeclineAnnexation(CVQEvent* event);
    virtual int OnOfferPeace(CVQEvent* event);
    virtual int OnExecAcceptPeace(CVQEvent* event);
    virtual int OnExecDeclinePeace(CVQEvent* event);
    virtual int OnExecCreatePeaceOffer(CVQEvent* event);
    virtual int OnExecDestroyAlliance(CVQEvent* event);
    virtual int OnExecJoinAlliance(CVQEvent* event);
    virtual int OnExecLeaveAlliance(CVQEvent* event);
    virtual int OnExecInviteAlliance(CVQEvent* event);
    virtual int OnExecAskJoinAlliance(CVQEvent* event);
    virtual int OnExecDeclineAllianceOffer(CVQEvent* event);
    virtual int OnExecBannedFromAlliance(CVQEvent* event);
    virtual int OnExecDeclineAllianceJoin(CVQEvent* event);
    virtual int OnAllianceAddOffer(CVQEvent* event);
    virtual int OnAllianceSubOffer(CVQEvent* event);
    virtual int OnCreateAlliance(CVQEvent* event);
    virtual int OnExecSetupWar(CVQEvent* event);
    virtual int OnWeDeclareWar(CVQEvent* event);
    virtual int OnTheyDeclareWar(CVQEvent* event);
    virtual int OnJoinWar(CVQEvent* event);
    virtual int OnSplitWar(CVQEvent* event);
    virtual int OnLeaveWar(CVQEvent* event);
    virtual int OnWhitePeace(CVQEvent* event);
    virtual int OnUpgradeDevelopment(CVQEvent* event);
    virtual int OnProvChangeControl(CVQEvent* event);
    virtual int OnProvChangeOwner(CVQEvent* event);
    virtual int OnProvGiven(CVQEvent* event);
    virtual int OnProvBattleWon(CVQEvent* event);
    virtual int OnProvSiegeWon(CVQEvent* event);
    virtual int OnProvBattleLost(CVQEvent* event);
    virtual int OnProvSiegeLost(CVQEvent* event);
    virtual int OnInvestmentChange(CVQEvent* event);
    virtual int OnExpenseChange(CVQEvent* event);
    virtual int OnAutoMinChange(CVQEvent* event);
    virtual int OnAutoMaxChange(CVQEvent* event);
    virtual int OnResourceImportBlockChange(CVQEvent* event);
    virtual int OnResourceExportBlockChange(CVQEvent* event);
    virtual int OnPromoteLeader(CVQEvent* event);
    virtual int OnUnitDelete(CVQEvent* event);
    virtual int OnDisbandUnit(CVQEvent* event);
    virtual int OnKillLeader(CVQEvent* event, int flag);
    virtual int OnGiveLeader(CVQEvent* event);
    virtual int OnKillMinister(CVQEvent* event);
    virtual int OnSleepTeam(CVQEvent* event);
    virtual int OnWakeTeam(CVQEvent* event);
    virtual int OnGiveTeam(CVQEvent* event);
    virtual int OnRenameObject(CVQEvent* event);
    virtual int OnChangeModifier(CVQEvent* event);
    virtual int OnActivateLeader(CVQEvent* event);
    virtual int OnTransferAllArmies(CVQEvent* event);
    virtual int OnTransferAllLeaders(CVQEvent* event);
    virtual int OnTransferOneLeader(CVQEvent* event);
    virtual int OnTimerTickLoop(CVQEvent* event);
    virtual int OnTimerYear(CVQEvent* event);
    virtual int OnTimerMonth(CVQEvent* event);
    virtual int OnTimerDay(CVQEvent* event);
    virtual int OnTimerHour(CVQEvent* event);
    virtual int OnCreateLeader(CVQEvent* event);
    virtual int OnReplaceLeader(CVQEvent* event);
    virtual int OnActivateTeam(CVQEvent* event);
    virtual int OnCreateArmy(CVQEvent* event);
    virtual int OnCreateAir(CVQEvent* event);
    virtual int OnCreateFleet(CVQEvent* event);
    virtual int OnCreateArmyOnFleet(CVQEvent* event);
    virtual int OnCreateDivision(CVQEvent* event);
    virtual int OnAddDivision(CVQEvent* event);
    virtual int OnRemoveDivision(CVQEvent* event);
    virtual int OnKillDivision(CVQEvent* event);
    virtual int OnAddBrigade(CVQEvent* event);
    virtual int OnRemoveBrigade(CVQEvent* event);
    virtual int OnStartProject(CVQEvent* event);
    virtual int OnPrioProject(CVQEvent* event);
    virtual int OnPrioDevelopment(CVQEvent* event);
    virtual int OnChangeDevelopmentLength(CVQEvent* event);
    virtual int OnChangeDevelopmentCloseWhenDone(CVQEvent* event);
    virtual int OnChangeDevelopmentSpeedstep(CVQEvent* event);
    virtual int OnCancelDevelopment(CVQEvent* event);
    virtual int OnCancelProject(CVQEvent* event);
    virtual int OnCreateCountry(CVQEvent* event);
    virtual int OnSetSendDate(CVQEvent* event);
    virtual int OnSwitchAllegiance(CVQEvent* event);
    virtual int OnCancelConstruction(CVQEvent* event);
    virtual int OnAddCore(CVQEvent* event);
    virtual int OnRemoveCore(CVQEvent* event);
    virtual int OnCheckEcoData(CVQEvent* event);
    virtual int OnExecRelation(CVQEvent* event);
    virtual int OnGainManpower(CVQEvent* event);
    virtual int OnPastElection(CVQEvent* event);
    virtual int OnUpdateDivisionValue(CVQEvent* event);
    virtual int OnUpdateExtraValue(CVQEvent* event);
    virtual int OnNewUnitModel(CVQEvent* event);
    virtual int OnActivateUnitType(CVQEvent* event);
    virtual int OnEnableTask(CVQEvent* event);
    virtual int OnAllowDigIn(CVQEvent* event);
    virtual int OnNuclearCarrier(CVQEvent* event);
    virtual int OnMissileCarrier(CVQEvent* event);
    virtual int OnMaxReactorSize(CVQEvent* event);
    virtual int OnNukeDamage(CVQEvent* event);
    virtual int OnABombAllowed(CVQEvent* event);
    virtual int OnMiniSubBonus(CVQEvent* event);
    virtual int OnSurprise(CVQEvent* event);
    virtual int OnArmyDetection(CVQEvent* event);
    virtual int OnIntelligence(CVQEvent* event);
    virtual int OnAaBatteries(CVQEvent* event);
    virtual int OnIndustrialMultiplier(CVQEvent* event);
    virtual int OnIndustrialModifier(CVQEvent* event);
    virtual int OnUnitModifier(CVQEvent* event);
    virtual int OnEfficiencyModifier(CVQEvent* event);
    virtual int OnDeactivateTech(CVQEvent* event);
    virtual int OnDeDeactivateTech(CVQEvent* event);
    virtual int OnCarrierLevel(CVQEvent* event);
    virtual int OnResearchSabotaged(CVQEvent* event);
    virtual int OnSpyStealTech(CVQEvent* event);
    virtual int OnStealTech(CVQEvent* event);
    virtual int OnRemoveTech(CVQEvent* event);
    virtual int OnMergeTrade(CVQEvent* event);
    virtual int OnRefuseExpeditionaryForces(CVQEvent* event);
    virtual int OnSetImportWeights(CVQEvent* event);
    virtual int OnResetCapital(CVQEvent* event);
    virtual int OnGainTech(CVQEvent* event);
    virtual int OnDetectUnits(CVQEvent* event);
    virtual int OnPurge(CVQEvent* event);
    virtual int OnRegimeFalls(CVQEvent* event);
    virtual int OnSetLeaderSkill(CVQEvent* event);
    virtual int OnAddLeaderSkill(CVQEvent* event);
    virtual int OnAddLeaderTrait(CVQEvent* event);
    virtual int OnRemoveLeaderTrait(CVQEvent* event);
    virtual int OnSetTeamSkill(CVQEvent* event);
    virtual int OnAddTeamSkill(CVQEvent* event);
    virtual int OnAddTeamResearchType(CVQEvent* event);
    virtual int OnRemoveTeamResearchType(CVQEvent* event);
    virtual int OnSetMinisterSkill(CVQEvent* event);
    virtual int OnSetLeaderLoyalty(CVQEvent* event);
    virtual int OnSetMinisterLoyalty(CVQEvent* event);
    virtual int OnDissent(CVQEvent* event);
    virtual int OnNukeDissent(CVQEvent* event);
    virtual int OnRevealLeaderLoyalty(CVQEvent* event);
    virtual int OnRevealMinisterLoyalty(CVQEvent* event);
    virtual int OnHoldElection(CVQEvent* event);
    virtual int OnCivilWar(CVQEvent* event);
    virtual int OnCivilWarSplit(CVQEvent* event);
    virtual int OnDoubleNukeProd(CVQEvent* event);
    virtual int OnTransferDivision(CVQEvent* event);
    virtual int OnPortTakeover(CVQEvent* event);
    virtual int OnAddBuilding(CVQEvent* event);
    virtual int OnGainResource(CVQEvent* event);
    virtual int OnProvinceKeyPoints(CVQEvent* event);
    virtual int OnPeace(CVQEvent* event);
    virtual int OnAccess(CVQEvent* event);
    virtual int OnConvoyPool(CVQEvent* event);
    virtual int OnCombatEventChance(CVQEvent* event);
    virtual int OnExtraTc(CVQEvent* event);
    virtual int OnEvent443(CVQEvent* event);
    virtual int OnEvent444(CVQEvent* event);
    virtual int OnEvent442(CVQEvent* event);
    virtual int OnCountryModifier(CVQEvent* event);
    virtual int OnBelligerence(CVQEvent* event);
    virtual int OnTaskEfficiency(CVQEvent* event);
    virtual int OnMaxPositioning(CVQEvent* event);
    virtual int OnMinPositioning(CVQEvent* event);
    virtual int OnScrapBrigadeModel(CVQEvent* event);
    virtual int OnScrapDivisionModel(CVQEvent* event);
    virtual int OnAllowBuilding(CVQEvent* event);
    virtual int OnBuildingEffMod(CVQEvent* event);
    virtual int OnBuildingProdMod(CVQEvent* event);
    virtual int OnConvoyProdMod(CVQEvent* event);
    virtual int OnManpowerMod(CVQEvent* event);
    virtual int OnActivateTech(CVQEvent* event);
    virtual int OnGasAttack(CVQEvent* event);
    virtual int OnGasProtection(CVQEvent* event);
    virtual int OnAddProvResource(CVQEvent* event);
    virtual int OnStartOffensive(CVQEvent* event);
    virtual int OnSpyGatherIntelligence(CVQEvent* event);
    virtual int OnChangeSpyPriority(CVQEvent* event);
    virtual int OnChangeSpyMission(CVQEvent* event);
    virtual int OnSpySmearCampaign(CVQEvent* event);
    virtual int OnSpySabotageIndustry(CVQEvent* event);
    virtual int OnSpyMassMedia(CVQEvent* event);
    virtual int OnSpyDisruptTechTeam(CVQEvent* event);
    virtual int OnSpyFoundPartisans(CVQEvent* event);
    virtual int OnSpyCost493(CVQEvent* event);
    virtual int OnSpyNuclearSabotage(CVQEvent* event);
    virtual int OnSpyCounterEspionage(CVQEvent* event);
    virtual int OnSpyChangeMode(CVQEvent* event);
    virtual int OnSpyReport(CVQEvent* event);
    virtual int OnSpyCoup(CVQEvent* event);
    virtual int OnSpyAssassinateMinister(CVQEvent* event);

    // The ten off-map production values, by selector + 4: -4 manpower, -3 industrial capacity,
    // -2 and -1 two daily extras, 0..5 the resources by index.
    float offMapProduction[10] = {};

    // ---- Whether an action is open now (read-only; a country not in play answers false).
    bool CanOfferAnnexation(int countryId) const;
    bool CanBanFromAlliance(const CVQAlliance* alliance, int countryId) const;
    virtual bool CanDeclareWarOn(int countryId, bool skipNonAggression) const;
    bool CanJoinAlliance(const CVQAlliance* alliance) const;
    bool CanLeaveAlliance(const CVQAlliance* alliance) const;
    bool CanOfferAlliance(int countryId) const;
    bool CanInviteToAlliance(const CVQAlliance* alliance, int countryId) const;
    bool CanSendExpeditionaryForce(int countryId) const;
    bool CanAnnexByConquest(int countryId) const;
    bool CanImposePuppetRegime(int countryId) const;
    bool IsDiplomacyAllowedWith(int countryId) const;
    bool HasGivenMilitaryControl() const;
    bool IsAtWarWithAnyOf(const std::vector<int>& countries) const;
    bool IsWillingToAlly() const;
    // Action types 0-27 against the target; the object names the treaty of type 23.
    bool IsDiplomaticActionAvailable(int type, int unused, int countryId, const CVQID& object) const;
    bool CanStartSpyMission(int mission, int unused, int countryId) const;
    bool CanMergeSelectedUnits(const std::vector<CVQUnit*>& selection) const;
    int GetCoupChance(int countryId) const;
    // The government's range for freedom and free market, then the policy's timing rule.
    bool IsPolicyValueAllowed(int slider, int value) const;
    // The waiting period toward the target (186, now + 168 hours) and then the event, each run at
    // once with both flags.
    virtual void SetDiplomacyCooldown(std::unique_ptr<class CVQEvent> event, int target);

    // ---- Command methods: each builds one command event, chooses its flags and posts it; the
    // world changes only when the event is handled. Requests go to a host server, which checks
    // them and re-posts the result to every machine; broadcasts go to the country's own handler
    // on every machine. Object identities are drawn here and travel in the event.
    enum class EPosting : uint8_t { kRequestNow, kRequestQueued, kBroadcastNow, kBroadcastQueued };
    // Request now: a client that is not the host only sends; the host or a single player only
    // runs it here. Request queued: the same flags, through the scheduler's immediate queue.
    // Broadcast now / queued: sent and run here.
    static void PostCommand(std::unique_ptr<class CVQEvent> event, EPosting mode);
    // A new identity from the game-wide counter.
    static CVQID DrawIdentity();

    // Production and research (to the production and research server).
    void StartScriptedDevelopment(int type, int brigade, int province, const char* name, int model,
                                  int brigadeModel, int days, float cost, float manpower, const CVQID& item);
    void RequestStartDevelopmentDetailed(const struct CVQDevelopmentEventData& record);
    void RequestStartBrigadeDevelopment(const CVQID& item, int brigadeType, int province, const char* name,
                                        int brigadeModel, int count, int days, float cost, float manpower);
    void RequestStartProvinceBuilding(int type, int province, int count, int days, float cost, float manpower,
                                      const CVQID& item);
    void RequestStartConvoyDevelopment(int kind, int count, int days, float cost, float manpower,
                                       const CVQID& item);
    // A null division identity and a null unit each take a new identity, the division's first.
    void RequestDeployDevelopment(const CVQID& item, int province, const CVQUnit* unit, const CVQID& division);
    void RequestPrioDevelopment(int move, const CVQID& item);
    void RequestChangeDevelopmentLength(int change, const CVQID& item);
    void RequestUpgradeDevelopment(const CVQID& item);
    void RequestCancelDevelopment(const CVQID& item);
    void RequestStartProject(const CVQID& technology, const CVQID& team);
    void RequestPrioProject(const CVQID& project);
    void RequestCancelProject(const CVQID& project);
    void PostActivateTeam(const CVQID& team, int picture);

    // Economy and policy.
    void RequestChangePolicy(int slider, int value);
    void RequestInvestmentChange(const float (&values)[6]);
    // Stores the block flag of the resource first, then sends all six.
    void RequestExportBlock(int resource, int flag);
    void RequestImportBlock(int resource, int flag);
    void RequestExpenseChange(const float (&values)[8]);
    void RequestAutoMinChange(const float (&values)[6]);
    void RequestAutoMaxChange(const float (&values)[6]);
    // The convoy is made on every machine (141 broadcast queued), then all servers are asked for
    // its path (259, value 1).
    void RequestCreateConvoy(const CVQID& convoy, int startPort, int endPort, uint8_t flag);
    void RequestCreateTradeConvoy(const CVQID& convoy, int startPort, int endPort, const CVQID& treaty);
    // Takes the supplies and oil the offensive needs from the stockpiles, then starts it per unit.
    void StartOffensive(const std::vector<CVQUnit*>& units);

    // Units and divisions.
    void PostCreateDivision(const CVQID& id, int type, int brigade, int model, const char* name);
    void PostAddDivisionToUnit(CVQUnit* unit, CDivision* division);
    void PostAddDivision(CDivision* division, const CVQID& unit);
    void PostRemoveDivision(CDivision* division, int province);
    void PostAddBrigade(const CVQID& division, const CVQID& brigadeDivision);
    // The killer country takes the credit ({3, killer}).
    void PostKillDivision(CDivision* division, int killer);
    // Returns the division's supplies and oil (all of them when `full`, half of a land
    // division's otherwise), then removes it with the killer's identity.
    void DisbandDivisionRefund(CDivision* division, CVQObj* killer, bool full);
    // False (nothing sent) for a unit that is not ready.
    bool PostRedeployUnit(CVQUnit* unit, int province);
    void PostDisbandUnit(CVQUnit* unit);
    // One merge per unit after the first; stops at a unit the country does not hold.
    void RequestMergeUnits(const CList<CVQUnit*>& units);
    void PostCreateArmy(int province, const CVQID& unit, const CVQID& leader, const char* name);
    void PostCreateAir(int province, const CVQID& unit, const CVQID& leader, const char* name);
    void PostCreateFleet(int province, const CVQID& unit, const CVQID& leader, const char* name);
    // The first air unit in the land unit's province with room for it, no path left and no
    // battle; null (and "NOTENOUGHROOM" for the player at this machine) when none fits.
    CVQUnit* RequestLoadParatroopers(CVQUnit* landUnit);
    void PostLoadParatroopers(CVQUnit* airUnit, CVQUnit* landUnit);
    void RequestUnloadParatroopers(CVQUnit* airUnit);
    void RequestLoadNuke(CVQUnit* unit);
    void RequestUnloadNuke(CVQUnit* unit);
    void RequestStandUnit(CVQUnit* unit);
    void RequestScorchUnit(CVQUnit* unit);
    // Nothing is sent toward or from the rebels, nor to a country this one is at war with unless
    // the entry's access flag allows it.
    void RequestUnitControl(CVQUnit* unit, int country);
    void RequestCancelConstruction(const CVQID& construction);

    // Ministers, ideas and leaders.
    void RequestChangeMinister(int position, uint8_t flag, const CVQID& minister);
    void PostAddMinister(int position, const CVQID& minister);
    void RequestChangeIdea(int slot, const char* name, uint8_t flag);
    void RequestPromoteLeader(const CVQID& leader, EPosting mode = EPosting::kBroadcastNow);
    void PostReplaceLeader(const CVQID& unit, const CVQID& leader);
    // Set while the player assigns leaders by hand: a replacement then keeps the player's choice.
    uint8_t leaderAssignment = 0;

    // Diplomacy (to the diplomacy server).
    // Type 0 declares war, 1 offers an alliance (not to a partner), 2 invites into the own
    // alliance, 3 asks to join the target's, 4 leaves, 5 bans, 8 asks for access; 19 draws the
    // identity of the pact it may create; every other type is a proposal to the target.
    void PerformDiplomaticAction(int type, int status, int target, int value, const CVQID& object = CVQID());
    void AcceptNonAggressionPact(int proposer);
    void DeclineNonAggressionPact(int proposer);
    void AcceptMilitaryControl(int proposer);
    void AcceptTerritoryDemand(int proposer);
    void DeclineTerritoryDemand(int proposer);
    void RequestOfferAlliance(int target, int value);
    void RequestInviteToAlliance(const CVQID& alliance, int target);
    void RequestAskJoinAlliance(const CVQID& alliance);
    void AcceptAllianceInvitation(const CVQID& alliance, int inviter);
    void DeclineAllianceInvitation(const CVQID& alliance, int inviter);
    void AcceptJoinRequest(const CVQID& alliance, int asking);
    void DeclineJoinRequest(const CVQID& alliance, int asking);
    void RequestDeclareWar(int target);
    void RequestGuarantee(int target);
    void RequestMilitaryAccess(int target);
    void AcceptMilitaryAccess(int requester);
    void DeclineMilitaryAccess(int requester);
    void RevokeMilitaryAccess(int target);
    void RequestLiberateVassal(int target, uint8_t first, uint8_t second, uint8_t third);
    // Refuses (or again accepts) expeditionary forces from the other country on every machine.
    void PostRefuseExpeditionaryForces(int other, bool refuse);
    // Stores the four import weights (oil, energy, metal, rare materials) on every machine.
    void PostImportWeights(const float (&weights)[4]);
    void AcceptPeace(int other, const CVQID& offer);
    void DeclinePeace(int other, const CVQID& offer);
    // A deal offered to the partner: action 18 a one-off trade, 21 a trade agreement.
    void ProposeTradeDeal(int partner, const CTradeDeal& deal, int action);
    // The answer to a proposer's deal, its terms unchanged.
    void AcceptTradeDeal(int proposer, const CTradeDeal& deal);
    void DeclineTradeDeal(int proposer, const CTradeDeal& deal);
    // Proposes the terms of the offer (the caller keeps it) as a new offer in its war.
    void RequestPeace(const CVQPeaceOffer& offer);

    // New units of the country, made alike on every peer: dated, with an optional leader and AI
    // agent (null identities for none) and a generated name when none is given. Null for a
    // province off the map or an identity already taken.
    CVQUnit* CreateLandUnit(int province, const CVQID& id, const CGameDate& date, const CVQID& leader,
                            const CVQID& agent, const char* name);
    CVQUnit* CreateNavalUnit(int province, const CVQID& id, const CGameDate& date, const CVQID& leader,
                             const CVQID& agent, const char* name);
    CVQUnit* CreateAirUnit(int province, const CVQID& id, const CGameDate& date, const CVQID& leader,
                           const CVQID& agent, const char* name);
    // Takes the unit (and what it carries) out of play: out of every list and battle, its
    // commander to the dormant leaders, then marked and deleted by a queued kill event. A second
    // removal queues nothing; an identity that names no unit does nothing. Answers 0.
    virtual int RemoveUnit(const CVQID& id);
    void ReleaseUnitFromCombats(CVQUnit* unit);
    // Only the player at this machine has a selection to change.
    void DeselectUnit(CVQUnit* unit);
    // Takes the other country over: its provinces, stocks and (when it is the same country under
    // another tag) its units, divisions and production; ends its treaties, alliances and wars
    // and cancels the events queued for it.
    void AnnexCountry(int annexedId, bool backdate, bool keepForeignControl);
    // Stamps the war date toward the country and clears the war byte.
    void EndWarWith(int countryId);
    // Takes the unit over (the country owns its units).
    CVQUnit* AdoptUnit(std::unique_ptr<CVQUnit> unit);
    // Deletes the unit and takes it out of every list.
    void DeleteUnit(CVQUnit* unit);

    CList<CVQUnit*>& GetUnitList() { return m_units; }
    const CList<CVQUnit*>& GetUnitList() const { return m_units; }
    CList<CVQUnit*>& GetUnits() { return m_units; }
    std::vector<std::unique_ptr<CDevelopment>>& GetDevelopments() { return developments; }
    std::vector<std::unique_ptr<CDivision>>& GetDivisions() { return divisions; }
    // A convoy of the create record in the convoy list; null for an identity in use or a port off
    // the map.
    CConvoy* MakeConvoy(const struct CVQCreateConvoyEventData& record);
    // Takes the division out of the pool; null when it is not there.
    std::unique_ptr<CDivision> TakeFromPool(const CDivision* division);
    std::vector<int>& GetControlledProvinces() { return controlledprovinces; }
    CList<CAlliedArea*>& GetAlliedAreas() { return alliedAreas; }

    // ---- Daily economy: stocks and balances by resource index, IC and TC, province
    // production, manpower, money and dissent.
    float GetStockpile(int resource) const;
    // Money gains the amount unless it is below -100000; other stocks stay at 0 or more.
    void AddToStockpile(float amount, int resource);
    virtual void AddManpower(float amount);
    float GetResourceIncome(int resource) const;
    float GetResourceExpense(int resource) const;
    // The expense as trade planning sees it: what goes to the overlord lowers it, and the
    // industry's planned need stands for its actual use.
    float GetResourceExpenseWithTransfers(int resource) const;
    float GetOilExpense() const;
    // Daily money spending and its parts.
    float GetMoneyExpenses() const;
    float GetMilitarySalaries() const;
    float GetResearchCost() const;
    float GetNuclearProgramCost() const;
    // Supplies the given share of the IC would make in a day.
    float GetSupplyOutput(float share) const;
    // Sum over the owned provinces of the building's level times the province's effectivity.
    float SumBuildingLevel(int type) const;
    float GetTcModifierFactor() const;
    float GetDissentModifierFactor() const;
    float GetMoneyPerIc() const;
    // The domestic policy's factor on money made from industry (free market, defence lobby).
    float GetPolicyMoneyFactor() const;
    float GetMoneyFromManpower() const;
    float GetMoneyIncome(float share) const;
    float GetDailyDissentChange(float consumerRatio) const;
    float GetProvinceManpowerIncome() const;
    float GetBuildingManpower() const;
    float GetProductionManpower() const;
    // Manpower held by the divisions the country commands and those waiting for deployment.
    float GetReinforcementManpower() const;
    float GetManpowerDemand() const;
    void UpdateDailyEconomy();
    void UpdateTransportCapacity();
    void UpdateProvinceProduction();
    // The countries whose units this country's capital supplies: its alliance's members (itself
    // alone without one) and its overlord.
    std::vector<int> GetSupplySharingCountries() const;
    // The IC and TC breakdowns as texts in the shared tooltip buffer, which the next text
    // overwrites.
    const char* GetIcTooltip() const;
    const char* GetTcTooltip() const;
    const char* GetResourceTooltip(int resource) const;
    const char* GetDailyDissentText() const;
    // The production item of that identity in the queue; null when none.
    CDevelopment* FindDevelopment(const CVQID& id) const;


    // ---- Air target scores, one per mission kind, in slot order: how good a target the
    // province is for air units of strength `own` against the defence `target` (higher is
    // better). The naval and port strikes add the enemy fleets there into `target`.
    virtual float ScoreAirSuperiorityTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p);
    virtual float ScoreGroundAttackTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p);
    virtual float ScoreInterdictionTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p);
    virtual float ScoreLogisticalStrikeTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p);
    virtual float ScoreRunwayCrateringTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p);
    virtual float ScoreStrategicStrikeTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p);
    virtual float ScoreNukeStrikeTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p);
    virtual float ScoreInstallationStrikeTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p);
    virtual float ScoreNavalStrikeTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p);
    virtual float ScorePortStrikeTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p);
    virtual float ScoreConvoyBombingTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p);
    virtual float ScoreAirSupplyTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p);
    // The air bases of the controlled provinces, looked at again at most once per game hour and
    // rebuilt only when a province changed hands or a building was set or cleared.
    CList<CAirBase*>& UpdateAirBaseList();
    // How many times the list was rebuilt.
    int m_airBaseListRebuilds = 0;

    // ---- Revolts: on its revolt days (host or single player), a revolt roll in each province
    // held for 15 days or more, then the breakaway check, which releases at most one absorbed
    // country from the rebels' hands (true when it did).
    void RollRevolts();
    bool CheckBreakaway();
    // The claimant made from the rebels' provinces of its record, at once, and at war with us.
    void ReleaseFromRebels(int claimant, const class CProvince& province, const class CVQCountryCreationInfo& info);
    // Sends the war set-up request of the attacker against the defender to the diplomacy server.
    static void RequestDeclareWar(int attacker, int defender);
    // ---- The day, the hour, the tick and the research step (CountryClock.cpp).
    // The resources held back from industry (shipped by trade), and the IC the stocks carry:
    // max(0, min(energy / 2, metal, rare materials x 2)) beyond them.
    float GetHeldBack(int resource) const;
    float GetIndustrialResourceLimit() const;
    // Uses 2x energy, x metal and x / 2 rare materials: counted as today's use and taken from the
    // stocks, each kept at 0 or more.
    void UseIndustrialResources(float amount);
    // The money factor f of the expenses, and the consumer-need expense on the money base X.
    float GetExpenseMoneyFactor() const;
    float GetConsumerNeedExpense(float moneyBase) const;
    // Pays the day's expenses in their order from the day's budget, in part when it runs short;
    // answers the money paid for intelligence.
    float PayDailyExpenses();
    // Retreating armies whose arrival lies more than 72 hours back are set into their last
    // province (host only).
    void SettleStrandedRetreats();
    // The division pool's divisions join units where they were sent (host only).
    void DeployDivisionPool();
    // Deletes the pool divisions due today that have no place left to join a unit.
    void DropHomelessPoolDivisions();
    int ChoosePoolPlace(const CDivision& division) const;
    // Divisions already sent to join units, by unit, counted against an air unit's room.
    using SPoolJoins = std::vector<std::pair<CVQID, int>>;
    CVQUnit* FindPoolUnit(const CDivision& division, int province, const SPoolJoins* queued = nullptr) const;
    // The first controlled province where the item may be placed; 0 when none.
    int FindDeploySite(const CDevelopment& item) const;
    void PlaceFinishedBuildings();
    void AdvanceNuclearProduction();
    // The production queue in order with the day's IC budget, paid only where the stocks carry
    // the item's resources; finished pieces are handed out.
    void RunProductionQueue(float budget);
    void HandOutFinishedPiece(CDevelopment& item);
    // The day's convoy transport: the day's counters cleared, every working convoy delivers, and
    // the host asks new paths for convoys without one or with a blocked one.
    void RunConvoyTransport();
    // After a budget change: the production screen's refresh and the automatic IC share-out.
    void AfterExpenseChange();
    void UpdateDailySupplyUse();
    void FreeIdleTechTeamSlots();
    // An hour's supplies at the capital for the pool and the production, and each item's
    // build-time and daily-cost estimates.
    void DrawProductionSupplies(class CProvince* home);
    void UpdateItemEstimates(CDevelopment& item);
    // The owned and controlled province with the best capital score becomes both capitals.
    void ChooseCapital();
    static bool IsProjectComplete(const class CTechnologyProject& project);
    void FinishProject(class CTechnologyProject& project);
    void ExecuteTechnologyCommands(const class CTechnologyApp& technology);
    void AnnounceNewModels(const class CTechnologyApp& technology);
    // A computer country's researcher fills the slots a finished project left.
    void RunResearcherAfterProject();

    // ---- Daily automation (Automation.cpp, LeaderAutomation.cpp). The entry runs at hour 0 and
    // once at game start (setUp); the player's steps follow the settings record's switches.
    void RunAutomation(bool setUp);
    // Moves transports and escorts between the convoys and the pools by need and priority.
    void RebalanceConvoys();
    void AutoSupplyConvoys();
    void AutoResourceConvoys();
    void CreateResourceConvoy(class CVQOwnerArea* area);
    void CancelUnsafeConvoys();
    // Hands pooled naval brigades to the fleets' ships (nothing when enable is false).
    void AutoAttachNavalBrigades(bool enable);
    // Host or single player: leaders past their end year or fallen by chance are lost.
    void CheckLeaderLosses();
    void AutoAssignLeaders();
    void AutoPromoteLeaders();
    // Promotes the best leader of the kind holding rank + 1 to the rank (0, 1 or 2).
    void PromoteBestLeader(int rank, int kind);
    // The automation's choice of commander (283, queued for every machine).
    void PostAutomaticReplacement(const CVQUnit& unit, const CVQLeader& leader);
    // The transports the kept convoys want, summed by each upkeep pass.
    int transportsWanted = 0;
    // Production orders: the retooling days of a new item ((1 + retooling time modifiers) x
    // economy value 41, by kind), and the IC redistribution of the automatic sliders.
    float GetRetoolingFactor() const;
    float GetStartRetoolingDays(const CDevelopment& item) const;
    void DistributeIC();
    // DistributeIC for the player of this machine when the automatic sliders are on.
    void RedistributeICForLocalPlayer();
    // The day's money budget after the expenses, the daily supply use, the twelve trade-goods
    // counters of the day and the flag that asks for a new convoy plan.
    float moneyBudget = 0.0f;
    float dailySupplyUse = 0.0f;
    float tradeGoodsToday[12] = {};
    bool refreshAutomation = false;

    // ---- Production costs and times: the policy factor S, the professional-army factor, the
    // gearing limit and the step of serial runs; whole days of a run of n units; IC per day.
    struct SBrigadeChoice {
        int type = 0;
        int model = 0;
    };
    float GetPolicyCostFactor() const;
    float GetProfessionalArmyFactor() const;
    float GetGearingLimit() const;
    float GetGearingIncrement() const;
    int GetDivisionBuildTime(int type, int model, int n) const;
    int GetBrigadeBuildTime(int type, int model, int n) const;
    int GetBuildingBuildTime(int type, int n) const;
    int GetConvoyBuildTime(int kind, int n) const;
    float GetDivisionDailyCost(int type, int model) const;
    float GetBrigadeDailyCost(int type, int model) const;
    float GetDivisionOrderDailyCost(int type, int model, const std::array<SBrigadeChoice, 5>& brigades) const;
    // The item's five brigade slots in slot order; the first is the one a land or air division keeps.
    static std::array<SBrigadeChoice, 5> BrigadeSlotsOf(const CDivisionDevelopment& order);
    float GetDivisionItemDailyCost(const CDivisionDevelopment& order) const;
    float GetDivisionManpower(int type, int model, int brigadeType, int brigadeModel) const;
    // The highest model that is not obsolete; -1 when none.
    int GetBestDivisionModel(int type) const;
    int GetBestBrigadeModel(int type) const;
    // Model -1 stands for the best; null without a rules database or models of the type.
    const CDivisionTemplate* GetBrigadeModelRecord(int type, int model) const;
    float SumProductionItemCost() const;

    // "gfx\map\shields\shield_xxx.bmp" with the tag of the id for xxx ("MIN" when the id has
    // no tag; "BAF" while the country is in god mode).
    static std::string GetShieldBitmapName(int countryId);
    // The shield of the country id, four frames at the first, in the shield palette.
    void LoadShield(int countryId);
    // "gfx\map\flags\flag_xxx.bmp" the same way, god mode aside.
    static std::string GetFlagBitmapName(int countryId);
    // Stores the tag and picks the counter palette: "counter_<tag>.bmp" when the country has
    // one, else "counter.bmp".
    void SetTag(const char* text);
    const std::string& GetTag() const { return tag; }
    // The country's own model name, else the generic one.
    std::string GetDivisionModelName(int type, int model) const;
    std::string GetBrigadeModelName(int type, int model) const;
    // The first unit illustration that exists: the tag's of the model or an older one, the
    // generic of the model, else the generic of model 0 untested. Family "div" or "bri".
    std::string GetUnitIllustrationPath(const char* family, int type, int model) const;

    // ---- Supply draws (one hour's amount): from the national stockpile near the capital, else
    // from the supplying province's stock or a friendly capital's stockpile; true when the goods
    // were there. The day's need is recorded at hour 0 and while the game is being set up.
    bool DrawSupplies(class CProvince* province, float amount);
    bool DrawOil(class CProvince* province, float amount, float hourlyNeed);
    float GetSupplyEfficiency(int province) const;
    int CountNuclearReactors() const;
    // The summed levels of the reactors; the level of the first rocket test site standing.
    float GetNuclearReactorTotal() const;
    int GetRocketTestSize() const;
    float GetRocketTestLevel() const;
    // The zero date while the country cannot make a bomb.
    CGameDate GetNextNukeDate() const;
    // Percent, not clamped: the mission's base chance, more with the spies in the target.
    int GetSpyMissionChance(int mission, int target) const;

    // ---- Set-up and upkeep of the country's tables.
    int GetGovernmentType() const;
    static bool IsInFixedNationSet(int countryId);
    // The other country stands for this one under another tag (never this country itself).
    bool IsSameRegularCountry(int other) const;
    // Relations still at 0 start from the pair of governments.
    void InitRelations();
    // Every idea slot still holding "none" takes a fitting idea chosen by the country id.
    void PickNationalIdeas();
    bool CanReplaceMinister(const class CMinister* minister, int position) const;
    // A matching entry of the country's own waiting ministers that passes the rules.
    bool CanAppointReplacement(const CVQID& minister, int position) const;
    void FillMinisterPositions(float threshold);
    void UpdateNeighborCountries();
    void UpdateTradeRelations();
    void UpdateAreaEffectivity();
    void AddWarBelligerence(int enemyId);
    // Disbands idle units left in exile and checks the others where they stand (host only).
    void CheckUnits();
    // The daily repair, reinforcement and upgrade; without `apply` only the needs and the
    // building repairs change.
    void UpgradeDivisions(bool apply);
    int GetUnusedIC() const;
    bool CanReinforce(const CDivision& division) const;
    bool CanUpgrade(const CDivision& division) const;
    // Inserts the division before the first one of lower priority for reinforcement (or upgrade).
    void InsertDivisionByPriority(std::vector<CDivision*>& list, CDivision* division, bool forUpgrade) const;
    int GetDivisionPriority(const CDivision& division, bool forUpgrade) const;
    // The steps of the game start, the day and the hour that keep these tables.
    void OnTimerDayUpkeep();
    void OnTimerHourUpkeep();

    // ---- Queries for the windows and the AI; false, 0 or empty where inputs are missing.
    // A province with a port held by the country, an ally or a vassal (resp. the country or a vassal).
    bool IsProvinceFriendly(int province) const;
    bool IsOwnOrMasterCapital(int province) const;
    // The usable air base nearest the province among those the country controls; 0 when none.
    int FindNearestAirBase(int province) const;
    // The same, passing over bases beside enemy units.
    int FindNearestFreeAirBase(int province) const;
    bool HasMilitaryAccessPath(int a, int b) const;
    bool IsDivisionModelBuildable(int type, int model) const;
    bool HasUnitsToDeploy() const;
    // 90 % of a surplus, a shortfall in full; 0 while blocked.
    float GetTradeableAmount(int resource) const;
    bool IsUnitReady(const CVQUnit* unit) const;
    bool CanAttackProvince(const CVQUnit* unit, int province) const;
    // Placement and supply questions of the production and deployment windows. A building type
    // in a province (0: anywhere) - asked of the player's country; a production item or a
    // reserve division placed in a province, optionally for a unit there; a reserve brigade for a
    // division in a unit. The deployment tests forget a reserve division's deployment province
    // that this country may no longer use.
    bool CanBuildInProvince(int type, int province) const;
    bool CanDeployAt(const class CDevelopment& item, int province, const CVQUnit* unit) const;
    bool CanDeployUnitAt(CDivision& division, int province, const CVQUnit* unit) const;
    // A lone brigade of the pool onto a division in a unit: the division has no brigade and is
    // ready, its unit fights no battle, it stands where the ownership rules allow.
    bool CanAttachBrigadeTo(const CDivision& division, const CDivision& brigade) const;
    // The same for a brigade of the pool offered to a division that can take another one (ships
    // carry several): also the brigade must have arrived.
    bool CanAttachBrigadeFromPool(const CDivision& division, const CDivision& brigade) const;
    // A reserve division may be placed in the province (0: the capital). Only answers: a target
    // that is no longer usable is left for the daily pool step, which falls back on its own.
    bool CanPlaceDivision(const CDivision& division, int province) const;
    bool CanResearchApplication(const class CTechnologyApp& application) const;
    // The country lacks the technology and could research it now or is researching it: it may be
    // given the technology in a deal.
    bool CanReceiveTechnology(const CVQID& technology) const;
    // The share of the IC that the daily money deficit needs (0 without a deficit), and the
    // consumer-goods share of the money expenses (0.01 to 0.9).
    float GetFreeIc() const;
    float GetConsumerGoodsShare() const;
    // Whether the country has the supplies and fuel to launch the units (its own supplied land
    // units, none retreating or holding a division still new).
    bool HasSuppliesForUnits(const std::vector<CVQUnit*>& units) const;
    // Appends the ids of absorbed countries this country could release.
    void CollectLiberatableCountries(std::vector<int>& list) const;
    // The provinces a peace would return to the country, in the shared tooltip buffer.
    const char* GetPeaceProvincesText(int countryId) const;
    // The dissent the target gains when this country declares war on it.
    float GetWarDeclarationDissent(int target) const;

    // ---- What the country rules ask of every country around a war.
    // Belligerence gained toward a target: 25 toward a country of the fixed nation set, else 10
    // (none toward the same country under another tag), less the target's own under governments
    // 3 to 6, 10 more when a peace treaty binds the two; never below 0.
    void RaiseBelligerence(int target);
    // After a change of war state toward the country: the units standing where they may no
    // longer stay are checked again.
    void RecheckUnitsAbroad(int country);
    // The base of the military expenses: the day's salaries.
    float GetMilitaryExpenseBase() const;

    // ---- Pictures
    std::string tag;
    CPalette* counterPalette = nullptr;  // the palette cache's
    std::unique_ptr<CSprite> shieldSprite;
    std::unique_ptr<CSprite> counterSprite;
    // By division type (31) and model (35).
    std::vector<std::unique_ptr<CSprite>> modelPictures;

    // ---- Identity, presentation, government
    std::unique_ptr<CVQPreferences> ai;
    std::string aiFile = "minor_default.ai";  // at most 255 characters
    float coastalShare = 0.0f;
    float dissent = 0.0f;
    float peacetime_ic_mod = 1.0f;
    std::unique_ptr<CVQDomesticPolicy> policy;
    std::array<CVQID, kMinisterPositions> ministers{};
    std::array<const CMinisterPersonality*, kIdeaSlots> nationalIdeas{};
    std::array<CGameDate, kMinisterPositions> minister_changed{};
    std::array<CGameDate, kIdeaSlots> idea_changed{};
    std::vector<int> pastElections;
    CList<CMinisterReplacement*> ministerReplacements;  // owned
    CList<CMinisterReplacement*> replacementsByPosition[5];
    std::vector<CVQID> dormant_ministers;
    // The shadow cabinets, by index: {minister, position} in the order they were named.
    static constexpr int kShadowCabinets = 8;
    std::array<std::vector<std::pair<CVQID, int>>, kShadowCabinets> shadowCabinets;

    // ---- Espionage, by other country id
    int spy_mission[kCountryCount] = {};
    int spy_mission_target[kCountryCount] = {};
    int spy_priority[kCountryCount] = {};
    int NumberOfSpies[kCountryCount] = {};
    bool spyFriendly[kCountryCount] = {};
    char spyMessageText[1024] = {};

    // ---- Diplomacy
    CGameDate lastpeace;
    // The country's overlord (0: none), kept with the relation entries.
    int overlord = 0;
    CGameDate diplomaticdates[kCountryCount];  // the next date a diplomatic request may go to each
    CGameDate spyDates[kCountryCount];         // the espionage date toward each
    CGameDate wardates[kCountryCount];
    CGameDate war;
    float belligerence = 0.0f;
    CVQAlliance* alliance = nullptr;  // not owned
    bool holdsNationalProvince[kCountryCount] = {};
    bool control[kCountryCount] = {};
    // Per other country: it asked for no expeditionary forces (saved in the relation blocks).
    bool dontWantExpForces[kCountryCount] = {};
    bool annexedByPeace = false;  // a peace term: the country is to be annexed

    // ---- Technology
    CList<CVQID> techapps;
    CList<CVQID> blueprints;
    CList<CVQID> deactivate;
    std::vector<CVQID> inventions;
    std::vector<std::unique_ptr<CTechnologyProject>> application;
    CList<CTechnologyTeam*> tech_team;       // owned unless the rules database's pool holds them
    std::vector<CVQID> team_slots;

    // ---- Military factors
    bool allowedMissions[kCountryMissionTypes] = {};
    float army_detection = 40.0f;
    float enemy_army_detection = 80.0f;
    float air_surprise = 1.0f;
    float land_surprise = 1.0f;
    float naval_surprise = 1.0f;
    float intelligence = 50.0f;
    float enemy_intelligence = 50.0f;
    int max_amphib_mod = 3;
    float energy_to_oil = 0.0f;
    float oil_to_rare_materials = 0.0f;
    float industrial_modifier = 1.0f;
    float supply_modifier = 0.0f;
    float gearing_limit = 0.5f;
    float gearing_efficiency = 1.0f;
    float relative_manpower = 0.9f;
    float AA_efficiency = 0.1f;
    int minisub_bonus = 1;
    // ---- Fleet sighting: the anti-submarine factor of a submarine hunt, and how much harder a
    // fleet on sea transport or rebase is to sight (h is divided by these).
    float antiSubmarineFactor = 0.0f;
    float seaTransportStealth = 1.0f;
    float rebaseStealth = 1.0f;
    float revolt = 0.0f;
    CTradeDeal free;

    // ---- Economy
    float consumer = 0.4f;
    float production = 0.2f;
    float supply = 0.4f;
    float reinforcement = 0.0f;
    float upgrading = 0.0f;
    float repairShare = 0.0f;
    float expense_consumer_need = 0.75f;
    float expense_military = 1.0f;
    float expense_intelligence = 0.0f;
    float expense_research = 1.0f;
    float expense_nuclear = 1.0f;
    float expense_synthetic = 1.0f;
    float expense_synthetic_rares = 1.0f;
    float expense_nuclear_power = 1.0f;
    float expenseCopy[8] = {};
    float autoslider_advanced_max[6] = {1.0f, 1.0f, 1.0f, 0.1f, 0.05f, 1.0f};
    float autoslider_advanced_min[6] = {0.0f, 0.0f, 0.1f, 0.002f, 0.001f, 0.002f};
    float revoltrisk = 0.0f;
    CGameDate revoltriskdate;
    int ic = 0;
    float icMinister = 0.0f, icRevoltRisk = 0.0f, icPolicy = 0.0f, icResource = 0.0f, icTech = 0.0f,
          icDifficulty = 0.0f, icPeacetime = 0.0f, icOccupied = 0.0f, icInfra = 0.0f, icConcentration = 0.0f,
          icTotalBase = 0.0f, icEfficiency = 0.0f;
    int icBaseRounded = 0;
    float potentialOil = 0.0f, potentialMetal = 0.0f, potentialEnergy = 0.0f, potentialRare = 0.0f;
    int tcCapacity = 0;
    int tcUsed = 0;
    int extra_tc = 0;
    float tcSupply = 0.0f, tcOccupied = 0.0f, tcUndeployed = 0.0f, tcPartisans = 0.0f, tcBases = 0.0f,
          tcDevelopments = 0.0f;
    float energyUsage = 0.0f, rareUsage = 0.0f, metalUsage = 0.0f, extraSupplyUsage = 0.0f,
          extraOilUsage = 0.0f, supplyUsage = 0.0f, oilUsage = 0.0f, alliedOilUsage = 0.0f,
          alliedSupplyUsage = 0.0f, supplyConsumedToday = 0.0f;
    float oil = 0.0f;
    float metal = 0.0f;
    float energy = 0.0f;
    float rare_materials = 0.0f;
    float supplies = 0.0f;
    float money = 0.0f;
    float manpower = 10.0f;
    float previousStocks[7] = {};
    float repairNeed = 0.0f, reinforcementNeed = 0.0f, reinforcementManpowerNeed = 0.0f,
          reinforcementManpower = 0.0f, upgradeNeed = 0.0f;
    int repairingNational = 0, repairingOther = 0, repairingPrioritized = 0, upgradingDivisions = 0,
        upgradingBrigades = 0;
    float icBase = 1.0f;
    float transports = 0.0f;
    float escorts = 0.0f;
    std::vector<float> incomeHistory[kResourceCount];
    float resOffshore[kResourceCount] = {};
    float resProduction[kResourceCount] = {};
    float resConvoyIn[kResourceCount] = {};
    float resConvoyOut[kResourceCount] = {};
    float resTradeOut[kResourceCount] = {};
    float resTradeIn[kResourceCount] = {};
    float resBuilding[kCountryBuildingTypes][kResourceCount] = {};
    float resPuppet[kResourceCount] = {};
    float resMaster[kResourceCount] = {};
    float resTradeShipped[kResourceCount] = {};
    float industryNeed[kResourceCount] = {};
    float blocked_export[kResourceCount] = {};
    float blocked_import[kResourceCount] = {};
    float FocusImportValue[kResourceCount] = {};

    // The stock of a resource by index (0..5); 0 for any other index.
    float GetStock(int resource) const;
    float* StockOf(int resource);

    // ---- Production and forces
    CList<CConvoy*> convoys;  // owned
    std::vector<std::unique_ptr<CDevelopment>> developments;
    float tradeAutomationAmounts[kResourceCount] = {};
    bool godMode = false;
    int divisionCountByType[kCountryDivisionTypes] = {};
    std::vector<std::unique_ptr<CDivision>> divisions;  // divisions outside units
    bool canUpgradeBrigadeType[kCountryBrigadeTypes];
    bool canUpgradeDivisionType[kCountryDivisionTypes];
    int nuke = 0;
    CGameDate nukedate;
    std::unique_ptr<CDivisionTemplate> divisionTemplates[kCountryDivisionTypes];
    std::unique_ptr<CDivisionTemplate> brigadeTemplates[kCountryBrigadeTypes];
    bool allowed_divisions[kCountryDivisionTypes] = {};
    bool allowed_brigades[kCountryBrigadeTypes] = {};
    // Per division type, then per brigade type.
    std::vector<short> models[kCountryDivisionTypes + kCountryBrigadeTypes];
    std::vector<short> obsolete_models[kCountryDivisionTypes + kCountryBrigadeTypes];
    int16_t modifiers[kCountryDivisionTypes][48] = {};

    // ---- Combat and logistics factors
    float ambush = 0.01f, assault = 0.01f, breakthrough = 0.01f, counterattack = 0.01f, delay = 0.01f,
          encirclement = 0.01f, tactical_withdrawal = 0.01f;
    float hq_supply_eff = 0.01f;
    float sce_frequency = 1.0f;
    float land_fort_eff = 1.0f;
    float coast_fort_eff = 1.0f;
    float convoy_def_eff = 0.0f;
    float ground_def_eff = 0.8f;
    // Divisions' organisation (upkeep and maximum), the share of lost manpower that comes back,
    // and the speed of building (divides the build days).
    float organisationFactor = 1.0f;
    float manpowerReturnFactor = 1.0f;
    float buildSpeedFactor = 1.0f;
    int carrier_level = 0;
    bool allow_dig_in = false;
    bool allow_convoy_escorts = false;
    bool abomb_production = false;
    int max_reactor_size = 1;
    float nuke_damage = 1.0f;
    bool missile_carrier = false;
    bool nuclear_carrier = false;
    bool double_nuke_prod = false;
    bool allowed_buildings[kCountryBuildingTypes] = {};
    float building_prod_mod[kCountryBuildingTypes];
    float building_eff_mod[kCountryBuildingTypes];
    float convoy_prod_mod[2] = {1.0f, 1.0f};
    float mission_efficiency[kCountryMissionTypes] = {};
    float max_positioning[kCountryDivisionTypes];
    float min_positioning[kCountryDivisionTypes];
    float tc_mod = 1.0f, tc_occupied_mod = 1.0f, attrition_mod = 1.0f, trickleback_mod = 1.0f,
          supply_dist_mod = 1.0f, repair_mod = 1.0f, research_mod = 1.0f, radar_eff = 1.0f;
    bool gas_attack = false;
    bool gas_protection = false;

    // ---- Map
    CList<CVQLandArea*> landAreas;
    CList<CAlliedArea*> alliedAreas;
    std::vector<int> ownedprovinces;
    std::vector<int> controlledprovinces;
    std::vector<int> nationalprovinces;
    bool neighbours[kCountryCount] = {};
    float borderShare[kCountryCount] = {};
    float capitalDistances[kCountryCount] = {};
    float pairFactor[kCountryCount];
    // The cached sea route (province ids) toward each country's capital area.
    std::vector<int> convoyPaths[kCountryCount];
    int supplyReach[kCountryProvinceSlots];
    std::vector<int> needProvinces;
    float oilNeed[kCountryProvinceSlots] = {};
    float supplyNeed[kCountryProvinceSlots] = {};

    // ---- Capital, leaders and the rest
    int capital = 0;
    bool annexed = false;
    int homePortCount = 0, navalBaseCount = 0, airBaseCount = 0;
    // What the border tables were last worked out from: the world's holdings count and the two
    // capitals; while all three stand, the tables stand too.
    uint64_t neighbourTablesEpoch = 0;
    int neighbourTablesCapital = -1, neighbourTablesHome = -1;
    int capitalFallback = 0;
    CList<CVQLeader*> dormant_leaders;  // the session's leader list owns the leaders
    CVQLeaderTable leadertable;
    float victoryPoints = 0.0f;
    float score = 0.0f;  // the victory score a scenario starts the country with
    CVQBaseVP vp{this};
    bool startingGame = false;
    float tradeFactors[3] = {0.1f, 0.1f, 0.1f};
    CGameDate airBasesDate;
    CList<CAirBase*> airBases;
    uint64_t airBasesEpoch = 0;           // the holdings count the list was made at
    std::vector<int> airBasesFrom;        // the controlled provinces it was made from
    int regular_id = 0;
    int intrinsic_gov_type = 4;
    bool relationFlags[kCountryCount] = {};
    CList<CVQTreaty*> treaties;  // not owned

    // ---- Calendar and game start: the month's values, the victory-point rank, the set-up.
    float monthlyFactors[3] = {1.0f, 1.0f, 1.0f};
    float monthlyValue = 0.0f;
    int vpRank = 1;  // 1 for the most victory points; equal points share a rank
    uint8_t settingUp = 0;  // set while the game-start handler runs
    void ResetMonthlyValues();
    void AddPooledMinisters();
    // Morale floor, fleet bases and the first hour's supplies of every unit; a saved game's units
    // only have their supply use counted.
    void SetUpUnitsAtStart(bool newScenario);
    void DeactivateUnreleasedTechnologies();
    // Starts the computer opponent of a computer-run country; the base country has none.
    virtual void StartAI() {}
    // Stops it when the country leaves the game; the base country has none.
    virtual void StopAI() {}
    // Deletes the whole AI of the country when the session ends; answers 0.
    virtual int ShutdownAI() { return 0; }
    virtual bool IsShuttingDown() const { return false; }
    // The rebels' monthly march; other countries have none.
    virtual void MoveRebelUnits() {}
    // ---- Strength figures behind the diplomatic chances, rebuilt daily and at game start.
    float landStrength = 0.1f, navalStrength = 0.1f, airStrength = 0.1f;
    int readyFighters = 0;
    void UpdateMilitaryStrength();
    // The chance (0-100) that this country accepts the proposal of country `from`.
    int GetAllianceAcceptChance(int from) const;
    int GetJoinAllianceAcceptChance(int from) const;
    int GetNonAggressionAcceptChance(int from) const;
    int GetTerritoryDemandAcceptChance(int from) const;
    int GetMilitaryAccessAcceptChance(int from) const;
    // The strongest candidate for an enemy; 164 when none scores.
    int FindMainEnemy() const;
    // -1: never. Draws from the given generator, so a chance shown to a player moves nothing
    // the game relies on; the AI passes the game's generator.
    float RateWarDesire(int target, class CRandomGenerator& random) const;
    // The strength of this country's camp: its own, its alliance's and its guarantors' (or the
    // countries at war with `enemy`, when not 0).
    float SumFriendlyStrength(bool skipGuarantors, int enemy) const;
    // The weight of a resource (0-5) in trade; never 0 or below for money.
    float GetResourceWeight(int resource) const;
    // This country guaranteed the other's independence less than 60 months ago.
    bool HasGuaranteedRecently(int other) const;
    // ---- Trade deals, the war situation and the convoy ports of trade.
    // How the country stands toward trading with the partner (at most 2), and the price factor
    // it asks of it.
    float GetTradeAttitude(int partner, bool agreement) const;
    float RateTradeDealSide(int partner, bool agreement, bool givesExtras) const;
    // Called on the proposer: what the deal costs the evaluating country, in money (above 0 it
    // loses). 4294967296 when it would hand over more than half a stock at once.
    float EvaluateTradeDeal(int evaluator, const CTradeDeal& deal) const;
    // 0 or 100.
    int GetTradeDealAcceptChance(int evaluator, const CTradeDeal& deal) const;
    // 0-100: how well the country's wars go.
    int RateWarSituation() const;
    float GetEnemyOwnedCoreShare() const;
    // Appends the armies of other countries that this country commands.
    void CollectControlledArmies(CList<CVQUnit*>& list) const;
    float GetVictoryPoints() const;
    // The country's port for convoys from the province toward the partner; 0 when none.
    int FindConvoyPort(int province, int partner) const;
    // The legs of the convoy route between two ports, longer through war; the route is kept.
    int CountTradeRouteLegs(int start, int end);
    // Peace may be offered to the country: at war with it and no offer of that war pending.
    bool CanOfferPeaceTo(int target) const;
    bool IsPeaceOfferPending(int first, int second, const CVQAlliance* ownSide, const CVQAlliance* enemySide,
                             const CVQID& war) const;

    // Stand-ins of the country rules the servers consult.
    uint8_t m_atWarWithAnyone = 0;
    // Relation modifiers by (category, other country).
    std::map<std::pair<int, int>, float> m_relationModifiers;

    // The money spent on research since the handlers last reset it.
    float m_researchSpending = 0.0f;
    // The research spending again from the teams at work: their skill, cost per skill, the policy
    // of each team's home country and this country's research modifier.
    void UpdateResearchSpending();
    // The name of the person playing the country; empty for a country no person plays.
    std::string playerName;

    // Effect handlers: the part of the dissent that nuclear attacks caused, and the civil-war
    // mark the computer player reads and clears (it then leaves out one planning step).
    float nuclear_dissent = 0.0f;
    uint8_t civilWar = 0;

    // ---- Automatic trade for the player: the daily wanted (positive) or spare (negative) amount
    // per resource is tradeAutomationAmounts; the import focus and the blocks are FocusImportValue,
    // blocked_import and blocked_export.
    struct STradeSkip {
        int country = 0;
        int counter = 0;
    };
    uint8_t tradeImportWanted = 0;
    uint8_t tradeExportWanted = 0;
    // Partners passed over by the import search until their counter reaches 10.
    std::vector<STradeSkip> skippedTradePartners;
    void ComputeTradeNeeds();
    // Cancels the running agreement that serves the country worst.
    void AutoCancelTradeDeal();
    void AutoProposeImportDeal();
    void AutoOfferAllianceExports();
    // Steps of the import search: whether the partner may be asked today (a passed-over partner
    // counts one more round), its score before the route is looked at (-1: passed over) with the
    // goods volume and price factor, and the agreement made up with the chosen partner.
    bool IsImportPartnerOpen(int partner);
    float RateImportPartner(int partner, float& volume, float& rate) const;
    void ComposeImportDeal(int partner, float rate);
    // The daily oil the economy uses: deliveries, units and the negative oil lines.
    float GetTradeOilNeed() const;

private:
    // Codes the dispatch handles itself: 65 (only for the player at this machine), 293, 324, 351.
    void ChangeSongsFromEvent(const CVQEvent& event);
    void AddOffMapProduction(const CVQEvent& event);
    void AddVictoryPointsFromEvent(const CVQEvent& event);
    void ChangeTeamPictureFromEvent(const CVQEvent& event);
    // Shared steps of the command methods.
    void RequestBlockChange(float (&flags)[kResourceCount], int resource, int flag, uint16_t code);
    void RequestAllocationChange(const float (&values)[6], uint16_t code);
    void RequestConvoyPath(const CVQID& convoy);
    void PostDivisionPair(uint16_t code, const CVQID& first, const CVQID& second, int province,
                          EPosting mode = EPosting::kBroadcastNow);
    void PostKillDivisionWith(CDivision* division, const CVQID& killer, bool disband);
    void PostCreateUnit(uint16_t code, int province, const CVQID& unit, const CVQID& leader, const char* name,
                        EPosting mode = EPosting::kBroadcastNow);
    void PostUnitOrder(uint16_t code, const CVQUnit* unit);
    void PostProposal(int action, int status, int actor, int other, const CVQID& object, EPosting mode);
    void PostTradeProposal(int action, int status, int actor, int other, const CTradeDeal& deal);
    // The countries at 26 and 38 of an alliance request, in the order its authority row reads them.
    void PostAllianceRequest(uint16_t code, const CVQID& alliance, int first, int second);
    void PostTwoCountryRequest(uint16_t code, int target, uint8_t first, uint8_t second, uint8_t third);
    void PostPeaceAnswer(uint16_t code, int other, const CVQID& offer);
    int CreateUnitFromEvent(CVQEvent* event, int kind);
    int RunDays(float m, int n, bool flat) const;
    float GetUsage(int resource) const;
    static std::string& TooltipBuffer();
    float GetFreeMarketIcFactor() const;
    void DeliverToMaster();
    void UpdateUnitUsage();
    void MakeSuppliesFromIndustry();
    void RunOffshoreIndustry();
    int BestModelOf(int slot) const;
    CVQUnit* CreateUnit(int kind, int province, const CVQID& id, const CGameDate& date, const CVQID& leader,
                        const CVQID& agent, const char* name);
    void AbsorbCountry(CVQCountry& annexed, bool backdate, bool keepForeignControl);
    int NearestAirBase(int province, bool avoidThreatened) const;
    void RepairBuildings();
    void CollectUpkeepDivisions(std::vector<CDivision*>& reinforce, std::vector<CDivision*>& upgrade) const;
    void ReinforceDivisions(const std::vector<CDivision*>& list, bool apply);
    void UpgradeDivisionModels(const std::vector<CDivision*>& list, bool apply);
    static void SwitchAllegiance(CVQUnit& unit, CVQCountry& to);
    static void EndTiesOf(CVQCountry& annexed);

    CList<CVQUnit*> m_units;
    std::unique_ptr<CVQDiplomacy> m_diplomacy;
};

// False for 0, 163 and 443, which take part in no diplomacy.
bool IsRegularCountryId(int id);
// Indexed by country id; null where the country does not exist.
extern CVQCountry* g_countries[kCountryCount];
// The session's owning list of country objects; null while no scenario is loaded.
extern CVQObjectList* g_countryObjects;
// Non-zero for the countries played by humans: 1 at this machine, 2 at another.
extern int g_humanPlayerFlags[kCountryCount];
inline bool IsHumanCountry(int id) { return id >= 0 && id < kCountryCount && g_humanPlayerFlags[id] != 0; }
// Played by a human, on this machine (flag 1) or another (flag 2); the same answer on every machine.
inline bool IsPlayedByHuman(int id) {
    return id >= 0 && id < kCountryCount && (g_humanPlayerFlags[id] == 1 || g_humanPlayerFlags[id] == 2);
}
inline bool IsLocalPlayerCountry(int id) { return id >= 0 && id < kCountryCount && g_humanPlayerFlags[id] == 1; }
// The debug switch under which the AI accepts every proposal.
extern bool g_aiAlwaysAccepts;

// The country of the id, or null (ids outside 0 to 443 included).
CVQCountry* GetCountry(int countryId);
// The id of the country played at this machine; -1 while none is.
int GetLocalCountryId();
// The espionage list: base costs of missions 0-16, then their base chances (17-33).
extern std::vector<float> g_spyMissionCosts;
// A game-wide rebuild of the area graph waits for the next country hour.
extern bool g_areasRebuildRequested;
// The annexation under way: the two identities and the guard against a nested one.
extern CVQID g_annexedIdentity;
extern CVQID g_annexerIdentity;
extern bool g_annexing;
// Readdresses a queued event for the annexed country to the null identity.
void CancelEventsOfAnnexed(class CVQEvent* event);
// Whether a division of the type may carry a brigade of the type (kinds must match).
bool CanAttachBrigade(int brigadeType, int divisionType);
// The brigades a division of the type may carry.
int GetBrigadeSlotCount(int type);
// The division may load a nuclear bomb: a strategic bomber, or a flying bomb or rocket while the
// country carries bombs on them; never while its unit moves, bombards or fights.
bool CanCarryNuke(const CDivision& division, const CVQCountry* country);
// The division's brigades may be attached or detached: its unit stands on its owner's land
// (not province 0, not water), in supply, under its owner's command, in no battle or
// bombardment, and the division is not locked.
bool CanRearrangeBrigades(const CDivision& division);
// The legs of a trade route as `CVQCountry::CountTradeRouteLegs` counts them, searched afresh
// without touching the country's kept routes (for screens, which change no game state).
int CountTradeRouteLegsUncached(const CVQCountry& country, int start, int end);
// Supplies and fuel the units need for 60 days.
float UnitListSupplyNeed(const std::vector<CVQUnit*>& units);
float UnitListFuelNeed(const std::vector<CVQUnit*>& units);
// The settings value that a scenario header saves as "democracy_war".
int GetDemocraticWarSetting();
// The column of a division model's combat modifiers for the side flag and weather code - 1
// (0..5); 48, past the table's columns, outside them.
int CombatModifierKind(bool side, int weather);

// Whether a trade without a land path finds its ships: more than twice the volume and 5 in the
// pool, and at least two per leg and unit of volume.
bool HasTransportsForTradeRoute(float transportPool, float volume, int legs);
// Whether the day of the month (0..29) is a revolt day of the country.
bool IsRevoltDay(int day, int countryId);
// Raises one rebel army (a militia division) in the province, unless "norevolts" is on.
void StartRevolt(int provinceId);

// ---- Leader automation: how well the leader's traits and skill suit the unit's divisions and
// province (higher is better).
float RateLeaderForUnit(const CVQLeader& leader, const CVQUnit& unit);
