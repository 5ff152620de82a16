/*
 * Turns communication events into pane texts and lamp states that wait in m_pending until a
 * single-shot timer writes them. An event handler runs its base version first, stores its value
 * and ends in Changed(), which arms the timer unless it is already running. Flush() then takes all
 * stored values at once and passes on those that were set. A later event overwrites an earlier
 * value for the same pane, so just the latest one is shown.
 */
#include "comm/CommStatusMonitor.h"

#include <algorithm>

#include "comm/CommunicationServer.h"
#include "comm/PartnerDevice.h"
#include "comm/SinglePortManager.h"
#include "platform/os/Clock.h"
#include "platform/strings/StringTable.h"

QM_IMPLEMENT_CLASS(CCommStatusMonitor, CCommClient, true, 0)

namespace {

std::string nameOr(const CPartnerDevice* device, int noneText) {
    return device ? device->GetName() : strings::get(noneText);
}

}  // namespace

CCommStatusMonitor::CCommStatusMonitor(CCommunicationServer* server, CommStatusPanes* panes, Clock clock)
    : CCommClient(server), m_panes(panes), m_clock(clock ? std::move(clock) : Clock(os::steadyMs)) {
    m_flushTimer.setSingleShot(true);
    m_flushTimer.callOnTimeout([this] { Flush(); });
}

void CCommStatusMonitor::OnStatusChanged(ConnectionStatus status) {
    CCommClient::OnStatusChanged(status);
    std::string text;
    if (status == ConnectionStatus::Connected) {
        const CSinglePortManager* ports = GetServer() ? GetServer()->GetPortManager() : nullptr;
        text = ports ? ports->GetConnectionText() : std::string();
    }
    // A connection without a text of its own still shows that it is connected.
    if (text.empty())
        text = strings::get(kStatusTexts + static_cast<int>(status));
    m_pending.connection = std::move(text);
    Changed();
}

void CCommStatusMonitor::OnDialingProgress(DialingState state) {
    CCommClient::OnDialingProgress(state);
    m_pending.connection = strings::get(kDialingTexts + static_cast<int>(state));
    Changed();
}

void CCommStatusMonitor::OnPartnerIdentified(CPartnerDevice* device) {
    CCommClient::OnPartnerIdentified(device);
    m_pending.identifiedPartner = nameOr(device, kNoIdentifiedPartner);
    Changed();
}

void CCommStatusMonitor::OnPartnerChanged(CPartnerDevice* device) {
    CCommClient::OnPartnerChanged(device);
    m_pending.partner = nameOr(device, kNoPartner);
    Changed();
}

void CCommStatusMonitor::OnCharReceived(char c) {
    CCommClient::OnCharReceived(c);
    m_pending.receive = true;
    Changed();
}

void CCommStatusMonitor::OnTxDone() {
    CCommClient::OnTxDone();
    m_pending.send = true;
    Changed();
}

void CCommStatusMonitor::OnRxTimeout() {
    CCommClient::OnRxTimeout();
    QuietLamps();
}

void CCommStatusMonitor::OnIdle() {
    CCommClient::OnIdle();
    QuietLamps();
}

void CCommStatusMonitor::QuietLamps() {
    // Stores false instead of clearing the optional, because an empty one would leave the pane
    // untouched and the lamp lit.
    m_pending.send = false;
    m_pending.receive = false;
    Changed();
}

void CCommStatusMonitor::Changed() {
    // A running timer will pick up this change too. Restarting it would let a steady stream of
    // characters put off the write again and again.
    if (m_flushTimer.isActive())
        return;
    // If the last write was 100 ms ago, the timer gets 150 ms; after 400 ms the difference is -150
    // and is clamped to 0. Before the first write the full interval counts as elapsed, which also
    // gives 0.
    const int64_t sinceLast = m_lastFlushMs ? m_clock() - *m_lastFlushMs : kPaneIntervalMs;
    // Not before the event that made the change is handled, so that all it
    // changed is written together.
    m_flushTimer.start(static_cast<int>(std::clamp<int64_t>(kPaneIntervalMs - sinceLast, 0, kPaneIntervalMs)));
}

bool CCommStatusMonitor::HasPendingChanges() const {
    // Tests whether a value is stored, not what it is: a lamp waiting to be switched off counts as
    // a change.
    return m_pending.connection || m_pending.identifiedPartner || m_pending.partner || m_pending.receive ||
           m_pending.send;
}

void CCommStatusMonitor::Flush() {
    m_flushTimer.stop();
    m_lastFlushMs = m_clock();
    // Emptied before the panes are called, so a change that arrives during the writes goes into a
    // fresh set and arms the timer again. Without panes the taken values are dropped.
    Pending pending = std::exchange(m_pending, {});
    if (!m_panes)
        return;
    if (pending.connection)
        m_panes->SetConnectionPaneText(*pending.connection);
    if (pending.identifiedPartner)
        m_panes->SetIdentifiedPartnerPaneText(*pending.identifiedPartner);
    if (pending.partner)
        m_panes->SetPartnerPaneText(*pending.partner);
    if (pending.send)
        m_panes->EnableSendPane(*pending.send);
    if (pending.receive)
        m_panes->EnableReceivePane(*pending.receive);
}
