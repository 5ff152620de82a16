#pragma once
// The program's side of a transfer benchmark: a communication server of its
// own (no timer, no conversion table), connected over loopback TCP to the
// station simulator, with the shipped demo device as the current partner and
// the shipped language definition.

#include <memory>
#include <string>

#include "comm/CommunicationServer.h"
#include "comm/PartnerDevice.h"
#include "comm/SinglePortManager.h"
#include "comm/TCPIPSettings.h"
#include "fixtures/TempDir.h"
#include "lang/TamrelParser.h"

namespace bench {

class StationLink {
public:
    explicit StationLink(int port) : m_server(setup(m_dir)) {
        m_parser.Load(std::string(QM_SOURCE_DIR) + "/src/app/data/tamrel.def");
        auto device = std::make_unique<CPartnerDevice>(std::string(QM_SOURCE_DIR) + "/src/app/data/", "Demo.dev");
        device->LoadAll();
        CPartnerDevice* partner = device.get();
        m_server.AddPartnerDevice(std::move(device));
        m_server.SetCurrentPartner(partner);
        m_server.GetPortManager()->GetTCPIPSettings()->SetPort(port);
        m_server.GetPortManager()->GetTCPIPSettings()->Apply();
    }

    CCommunicationServer& server() { return m_server; }
    const CTamrelParser& parser() const { return m_parser; }
    fixtures::TempDir& dir() { return m_dir; }

private:
    static CommServerSetup setup(const fixtures::TempDir& dir) {
        CommServerSetup setup;
        setup.runTimer = false;
        setup.conversionDirectory = dir.path();
        return setup;
    }

    fixtures::TempDir m_dir;
    CCommunicationServer m_server;
    CTamrelParser m_parser;
};

}  // namespace bench
