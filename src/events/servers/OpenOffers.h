// What the host passed on to a human-played country and waits for that country to answer: an
// alliance invitation, a request to join an alliance, a proposal, a peace offer. A client's
// answer is taken only for one of these, by the country it was addressed to, once; the host's
// own player and its computer countries answer as before. The list lives for a session and is
// not saved: a loaded game starts with none open.
#pragma once

#include "core/VQID.h"

#include <cstdint>
#include <span>
#include <vector>

enum class EOpenOffer : uint8_t {
    kInvitation,   // the alliance's member `from` invited `to` (217)
    kJoinRequest,  // `from` asked the alliance's leader `to` to be let in (218)
    kProposal,     // the diplomatic action `record` was forwarded to `to` (144)
    kPeace,        // the peace offer `object` of `from` was put to `to` (224)
    kAnnexation,   // `from` offered to be annexed by `to` (211)
    kAccess,       // `from` asked `to` for military access (267)
};

struct SOpenOffer {
    EOpenOffer kind = EOpenOffer::kInvitation;
    int from = 0;
    int to = 0;
    CVQID object;                 // the alliance or the peace offer; null for a proposal
    std::vector<uint8_t> record;  // a proposal: the data block forwarded to `to`
};

// Keeps the offer until it is answered: an answer pop-up waits for its player without a time
// limit, and the decline it sends by itself when its strip expires must still be taken.
void RecordOpenOffer(SOpenOffer offer);
// The open offer of the kind from `from` to `to` about `object`; nullptr when none.
const SOpenOffer* FindOpenOffer(EOpenOffer kind, int from, int to, const CVQID& object);
// The open proposal that the answer block (144, status 1 or 2) answers: the same action and
// terms, the parties as the action's answer names them; nullptr when none.
const SOpenOffer* FindAnsweredProposal(std::span<const uint8_t> answer);
// The open offer that a request of one of the answering types answers (215 joining or letting
// in, 220 and 221 declining, 222 and 223 on peace, 212 and 213 on an annexation, 268 and 269 on
// military access, 144 with status 1 or 2); its `to` is the country that must send the answer.
// nullptr when the request answers nothing open.
const SOpenOffer* FindOfferAnswered(uint16_t type, std::span<const uint8_t> data);
// Whether a client's request of the type is valid only as an answer to an open offer.
bool IsOfferAnswer(uint16_t type, std::span<const uint8_t> data);
// The offer is answered: it leaves the list.
void TakeOpenOffer(const SOpenOffer* offer);
void ClearOpenOffers();
// The offers still open (not answered).
size_t OpenOfferCount();
