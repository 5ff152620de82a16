/*
 * Walks the entry statements: each first reply line may advance the phase, which decides what Next
 * hands out.
 */
#include "transfer/TransferMode.h"

#include "comm/PartnerDevice.h"

void CTransferModeEntry::Begin() {
    m_phase = 0;
    m_index = 0;
}

bool CTransferModeEntry::Next(const CPartnerDevice* partner, std::string& statement) {
    // Begin's empty line is index 0, so Next succeeds at most twice, giving 1 and 2.
    if (m_index + 1 >= kMaxStatements || IsReached() || !partner)
        return false;
    ++m_index;
    statement = m_phase == 0 ? std::string() : partner->GetExitBlockStatement();
    return true;
}

void CTransferModeEntry::OnFirstReplyLine(bool isPrompt) {
    if (isPrompt && !IsReached())
        ++m_phase;
}
