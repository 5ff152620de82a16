#include "comm/CommStatusMonitor.h"

#include "comm/PartnerDevice.h"
#include "platform/strings/StringTable.h"

QM_IMPLEMENT_CLASS(CCommStatusMonitor, CCommClient, true, 0)

namespace {

std::string nameOr(const CPartnerDevice* device, int noneText) {
    return device ? device->GetName() : strings::get(noneText);
}

}  // namespace

void CCommStatusMonitor::OnPartnerIdentified(CPartnerDevice* device) {
    CCommClient::OnPartnerIdentified(device);
    if (m_panes)
        m_panes->SetIdentifiedPartnerPaneText(nameOr(device, kNoIdentifiedPartner));
}

void CCommStatusMonitor::OnPartnerChanged(CPartnerDevice* device) {
    CCommClient::OnPartnerChanged(device);
    if (m_panes)
        m_panes->SetPartnerPaneText(nameOr(device, kNoPartner));
}
