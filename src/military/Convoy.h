// CConvoy: ships of one country carrying supplies, raw materials or a trade deal's goods by sea
// between two ports, with its saved block, its needs and priority, the delivery of goods, the
// convoy events it answers and the safety tests of its path and destination port.
#pragma once

#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/ScriptTree.h"
#include "core/VQObj.h"

#include <array>
#include <memory>
#include <vector>

class CProvince;
class CScriptReader;
class CVQArrow2;
class CVQEvent;

class CConvoy : public CVQObj, public CVQDynamicObject, public CLScripter {
public:
    static constexpr int kCountries = 444;
    static constexpr int kNeverDetected = -1000000;

    explicit CConvoy(int owner = 0);
    // Leaves the provinces' convoy lists, takes the route off the map, unlinks the agreement.
    ~CConvoy() override;

    // The convoy events (251-258, 260, 261, 336-340, 463, 494); 0.
    int HandleEvent(CVQEvent* event) override;
    // The "convoy" block after its "{" up to and including its "}": 0, or -2 for a convoy not to
    // keep (a path of fewer than 2 provinces, a province off the map, an unknown agreement).
    int Read(CScriptReader* reader) override;
    CLSList* ToScript() override;

    // ---- The route arrow on the map (ConvoyArrow.cpp).
    void ShowRoute();
    void HideRoute();
    CVQArrow2* GetRouteArrow() const { return m_routeArrow.get(); }

    // ---- Needs, priority, cargo and delivery.
    CProvince* GetStartProvince() const;
    CProvince* GetEndProvince() const;
    int GetBaseTransportNeed() const;
    void UpdateRequiredTransports();
    void UpdatePriorityScore();
    void UpdateCargoFromTradeDeal();
    void DeliverTradeGoods();
    bool ShipsFromHome() const;
    bool IsOilNeeded() const;
    bool IsSupplyNeeded() const;
    bool HasNothingToCarry() const;
    bool IsPathBlocked() const;
    bool IsOperational() const;
    bool IsDestPortSafe() const;
    // Escorts x 5 per path province, x combat value 43, x the owner's convoy defence efficiency.
    float GetEscortDefence() const;
    bool IsOnPath(int province) const;
    // Replaces the path; start and end follow it.
    void SetPath(const std::vector<int>& path);
    // The last date the country detected the convoy.
    void MarkDetected(int country);
    // The game day (total days) the country last detected the convoy; kNeverDetected when never.
    int GetLastDetectedDay(int country) const;
    bool IsDetectedRecently(int country) const;
    // Takes the convoy out of every province's and area's convoy lists.
    void RemoveFromMarkers();
    // The convoy of a dynamic identity, or null.
    static CConvoy* Find(const CVQID& id);

    int m_owner = 0;
    std::array<CGameDate, kCountries> m_detected{};
    bool m_oil = true;
    bool m_rareMaterials = true;
    bool m_metal = true;
    bool m_supply = false;  // a supply convoy
    bool m_energy = true;
    // The cargo: oil, energy, metal, rare materials, money, supplies (the resource indices).
    float m_cargo[6] = {};
    int m_transportsNeeded = 0;
    int m_priority = 0;
    int m_transportsLost = 0;
    int m_escortsLost = 0;
    std::vector<int> m_waypoints;
    std::vector<int> m_path;
    int m_start = 0;
    int m_end = 0;
    CGameDate m_attackDate;
    CVQID m_treatyId;
    bool m_trade = false;
    int m_transports = 0;
    int m_escorts = 0;
    // Moved by the last delivery: oil, rare materials, metal, supplies, energy.
    float m_delivered[5] = {};

private:
    void ReadDetection(CScriptReader& reader);
    void ApplyLosses(CVQEvent& event);
    void OnDetected(CVQEvent& event);
    void OnPathEvent(CVQEvent& event);

    std::unique_ptr<CVQArrow2> m_routeArrow;
};
