#pragma once
// The settings of the identifier and the responder (section "Identification").
// This build makes the object over both so that its section can be bound; it
// holds no keys of its own yet.

#include "config/Settings.h"

class CIdentificationResponder;
class CPartnerIdentifier;

class CIdentificationSettings : public CSettings {
    QM_DECLARE_CLASS(CIdentificationSettings)

public:
    explicit CIdentificationSettings(CPartnerIdentifier* identifier = nullptr,
                                     CIdentificationResponder* responder = nullptr)
        : m_identifier(identifier), m_responder(responder) {}

    CPartnerIdentifier* GetIdentifier() const { return m_identifier; }
    CIdentificationResponder* GetResponder() const { return m_responder; }

private:
    CPartnerIdentifier* m_identifier;         // not owned
    CIdentificationResponder* m_responder;    // not owned
};
