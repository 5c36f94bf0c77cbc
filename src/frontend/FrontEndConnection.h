// The road from the main menu into a network game: page 4 (CFrontEndConnection) asks for the
// player's name and offers TCP/IP; page 6 (CFrontEndTcpIp) asks for the host's address and hosts
// a new network game (then the host lobby) or joins the one at the address (then the client lobby).
#pragma once

#include "frontend/FrontEndPage.h"

#include <memory>
#include <string>

class CEditBox;
class CSprite;
class CVQBtn;
struct SVersionRecord;

// Whether a machine with the record `own` may join the host whose record it received: the data
// checksum and the build number must be the same (the version text is not compared).
bool IsHostVersionAccepted(const SVersionRecord& own, const SVersionRecord& host);

class CFrontEndConnection : public CFrontEndPageBase {
public:
    CFrontEndConnection();
    ~CFrontEndConnection() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetNextPage() const override { return m_nextPage; }

    CVQBtn& GetTcpIpButton() { return *m_tcpIpButton; }
    CVQBtn& GetBackButton() { return *m_backButton; }
    CEditBox& GetNameBox() { return *m_nameEdit; }
    const std::string& GetName() const { return m_name; }

private:
    // The name typed is kept in the settings when the page is left either way.
    void TakeName();

    std::unique_ptr<CVQBtn> m_tcpIpButton;
    std::unique_ptr<CVQBtn> m_backButton;
    std::unique_ptr<CSprite> m_nameBox;
    std::unique_ptr<CEditBox> m_nameEdit;
    int m_nextPage = -1;
    std::string m_name;
};

class CFrontEndTcpIp : public CFrontEndPageBase {
public:
    // Waits for the host's version record this many times, 10 ms apart.
    static constexpr int kVersionWaits = 251;
    static constexpr int kVersionWaitMs = 10;

    CFrontEndTcpIp();
    ~CFrontEndTcpIp() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetNextPage() const override { return m_nextPage; }

    CVQBtn& GetHostButton() { return *m_hostButton; }
    CVQBtn& GetJoinButton() { return *m_joinButton; }
    CVQBtn& GetBackButton() { return *m_backButton; }
    CEditBox& GetAddressBox() { return *m_addressEdit; }

    // The host and join steps; 1 when the page is done, 3 when it stays.
    int Host();
    int Join();

private:
    void StoreAddress() const;

    std::unique_ptr<CVQBtn> m_hostButton;
    std::unique_ptr<CVQBtn> m_joinButton;
    std::unique_ptr<CVQBtn> m_backButton;
    std::unique_ptr<CSprite> m_addressBox;
    std::unique_ptr<CEditBox> m_addressEdit;
    int m_nextPage = -1;
};
