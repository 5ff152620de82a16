#pragma once
// The partner identifier: the cooperative client of the lowest priority that
// asks the station who it is. This build registers it with the server; it
// does not ask yet (it never wants the port).

#include "comm/CommClient.h"

class CPartnerIdentifier : public CCooperativeClient {
    QM_DECLARE_CLASS(CPartnerIdentifier)

public:
    explicit CPartnerIdentifier(CCommunicationServer* server = nullptr)
        : CCooperativeClient(server, ClientPriority::Identifier) {}
};
