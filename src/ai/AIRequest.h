// The requests through which agents ask their king for money, manpower and units. The king keeps
// one list per kind, highest requester priority first, and serves a list an hour after something
// changed for that kind (AIKing.cpp, AIRequest.cpp).
#pragma once

class CAIAgent;
class CAIKing;
class CAIPlan;
class CProvince;
class CVQUnit;

// Request kinds: the king's list index and the plan's request slot.
enum EAIRequestKind { kRequestMoney = 0, kRequestManpower = 1, kRequestArmy = 2, kRequestFleet = 3, kRequestAir = 4 };
constexpr int kRequestKinds = 5;

class CAIRequest {
public:
    CAIRequest(int kind, CAIPlan* requester) : kind(kind), requester(requester) {}
    virtual ~CAIRequest() = default;

    virtual bool IsSatisfied() const { return amount <= 0.000001f; }
    virtual bool IsUnitRequest() const { return false; }
    virtual void Clear() { amount = 0.0f; }
    virtual float GetAmount() const { return amount; }
    // Serves the request from the source's pool (money and manpower only).
    virtual void Fulfil(CAIAgent* /*source*/) {}
    // Serves the request with units of the king's country (unit requests only).
    virtual void FulfilWithUnits(CAIKing* /*king*/) {}
    virtual void RequestHook(int /*argument*/) {}
    void SetAmount(float value) { amount = value < 0.0f ? 0.0f : value; }

    int kind;
    CAIPlan* requester;  // null once the request is abandoned
    float amount = 0.0f;
};

class CAIValueRequest : public CAIRequest {
public:
    using CAIRequest::CAIRequest;
};

class CAIMoneyRequest : public CAIValueRequest {
public:
    explicit CAIMoneyRequest(CAIPlan* requester) : CAIValueRequest(kRequestMoney, requester) {}
    void Fulfil(CAIAgent* source) override;
};

class CAIManPowerRequest : public CAIValueRequest {
public:
    explicit CAIManPowerRequest(CAIPlan* requester) : CAIValueRequest(kRequestManpower, requester) {}
    void Fulfil(CAIAgent* source) override;
};

// The marker of the requests served with units: where they are wanted and how much the
// requester values them.
class CAIUnitRequest {
public:
    virtual ~CAIUnitRequest() = default;
    int value = 0;
    CProvince* target = nullptr;
};

class CAIArmyRequest : public CAIValueRequest, public CAIUnitRequest {
public:
    explicit CAIArmyRequest(CAIPlan* requester) : CAIValueRequest(kRequestArmy, requester) {}
    bool IsUnitRequest() const override { return true; }
    void FulfilWithUnits(CAIKing* king) override;
    unsigned char flag = 0;
};

class CAIFleetRequest : public CAIValueRequest, public CAIUnitRequest {
public:
    explicit CAIFleetRequest(CAIPlan* requester) : CAIValueRequest(kRequestFleet, requester) { value = 1; }
    bool IsSatisfied() const override { return amount <= 0.000001f && transportsWanted == 0; }
    bool IsUnitRequest() const override { return true; }
    void Clear() override {
        transportsWanted = 0;
        amount = 0.0f;
    }
    void FulfilWithUnits(CAIKing* king) override;
    int transportsWanted = 0;
};

class CAIAirRequest : public CAIValueRequest, public CAIUnitRequest {
public:
    explicit CAIAirRequest(CAIPlan* requester) : CAIValueRequest(kRequestAir, requester) {}
    bool IsUnitRequest() const override { return true; }
    void FulfilWithUnits(CAIKing* king) override;
    unsigned char flag = 0;
};

// A new request of the kind's class, amount 0, no target; null for a kind outside 0..4.
CAIRequest* CAIRequestFactory(CAIPlan* requester, int kind);
// The unit request part of a request of kind 2, 3 or 4; null for the others.
CAIUnitRequest* AsUnitRequest(CAIRequest* request);
