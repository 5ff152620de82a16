#include "comm/PartnerIdentifier.h"

#include <algorithm>
#include <utility>

#include "comm/CommunicationServer.h"
#include "comm/FlowControlSettings.h"
#include "comm/IdentificationSettings.h"
#include "comm/PartnerDevice.h"
#include "comm/SinglePortManager.h"
#include "config/ConfigStorage.h"

QM_IMPLEMENT_CLASS(CPartnerIdentifier, CCooperativeClient, true, 0)

namespace {

constexpr std::string_view kRequest = "\x1B[c";
constexpr std::string_view kEscapeAnswer = "\x1B[?";
constexpr std::string_view kControlAnswer = "\x9B?";
constexpr char kEscape = '\x1B';
constexpr char kControlIntroducer = '\x9B';
constexpr char kXon = '\x11';
// Bit times of a request and its answer, in ms times the baud rate.
constexpr int kTransferTimeFactor = 200000;
constexpr int kAnswerLatencyMs = 400;
// Longer is no answer a station sends.
constexpr size_t kLongestAnswer = 64;

}  // namespace

// Switching off also withdraws a wish for the port that has not been granted yet; a run that
// already owns the port goes on.
bool CPartnerIdentifier::SetMode(bool mode) {
    m_mode = mode;
    m_armed = mode;
    return true;
}

bool CPartnerIdentifier::SetIntervall(int seconds) {
    m_intervall = seconds;
    return true;
}

bool CPartnerIdentifier::SetScanBaudrate(bool scan) {
    m_scanBaudrate = scan;
    return true;
}

CSinglePortManager* CPartnerIdentifier::PortManager() const {
    return GetServer() ? GetServer()->GetPortManager() : nullptr;
}

// Null for other connection types too. SendRequest then uses the minimum wait and SendNextRequest
// does not scan.
CCommPortSettings* CPartnerIdentifier::SerialSettings() const {
    CSinglePortManager* ports = PortManager();
    return ports && ports->GetPortType() == PortType::Serial ? ports->GetCommPortSettings() : nullptr;
}

void CPartnerIdentifier::SetCharDelay(int ms) const {
    if (CSinglePortManager* ports = PortManager())
        ports->GetPort()->delayBetweenSentChars(ms);
}

// The user's delay, whatever the port had before the identifier changed it.
void CPartnerIdentifier::RestoreCharDelay() const {
    const CFlowControlSettings* flow = GetServer() ? GetServer()->GetFlowControlSettings() : nullptr;
    SetCharDelay(flow ? flow->GetSendDelay() : 0);
}

// The division comes first, in integers: at 300 baud, 200000 / 300 = 666, so attempt 1 waits 1066
// ms and attempt 2 waits 1732 ms. At 9600 the sum is 420 and the minimum of 600 applies.
int CPartnerIdentifier::ReplyWait(int32_t baudrate, int attempt) {
    if (baudrate <= 0)
        return kMinReplyWaitMs;
    return std::max(kTransferTimeFactor / baudrate * attempt + kAnswerLatencyMs, kMinReplyWaitMs);
}

bool CPartnerIdentifier::StartIdentification() {
    if (HasPort())
        return false;
    CSinglePortManager* ports = PortManager();
    if (ports && ports->GetPortType() == PortType::Serial) {
        const CCommPortSettings* serial = ports->GetCommPortSettings();
        if (!serial)
            return false;
        // NextBaudrate needs this rate to know when the pass is complete and which rate to return
        // to, so it is taken before the scan changes the settings.
        m_scanStart = serial->GetBaudrate();
        m_scanSteps = 0;
    }
    m_armed = true;
    m_xonSent = false;
    return true;
}

void CPartnerIdentifier::StopIdentification() {
    m_xonSent = false;
    m_armed = false;
    m_waiting = false;
    m_identified = false;
    m_reply.clear();
    m_attempts = 0;
    ReleasePort();
}

void CPartnerIdentifier::Identified(CPartnerDevice* device) {
    GetServer()->SetIdentifiedPartner(device);
    // Also a partner the user chose: the station has just said it is none of them.
    if (!device)
        GetServer()->SetCurrentPartner(nullptr);
}

// StopIdentification leaves m_failed alone, so the flag outlives the cleanup.
void CPartnerIdentifier::Fail() {
    Identified(nullptr);
    m_failed = true;
    StopIdentification();
}

bool CPartnerIdentifier::OnPortAcquired() {
    CCooperativeClient::OnPortAcquired();
    m_attempts = 0;
    // When the request is refused m_armed stays set, so WantsPort goes on answering true.
    if (!SendRequest())
        return false;
    m_armed = false;
    return true;
}

bool CPartnerIdentifier::OnPortReleased() {
    // The interval to the next periodic start counts from the release of the port.
    SetSeconds(0);
    RestoreCharDelay();
    return CCooperativeClient::OnPortReleased();
}

bool CPartnerIdentifier::SendRequest() {
    m_waiting = false;
    if (!PortManager())
        return false;
    // The delay has to be in place before Send, and the attempt counted before ReplyWait, which
    // lengthens the wait with the attempt number.
    SetCharDelay(kRequestCharDelayMs);
    ++m_attempts;
    const CCommPortSettings* serial = SerialSettings();
    m_replyWait = ReplyWait(serial ? serial->GetBaudrate() : 0, m_attempts);
    if (Send(std::string(kRequest)))
        return true;
    m_waiting = true;  // the next attempt follows after the reply wait
    return false;
}

// Without a scan the second unanswered request ends the run. With one, the attempts start again at
// each new rate, and the run ends when NextBaudrate returns false.
bool CPartnerIdentifier::SendNextRequest() {
    CCommPortSettings* serial = SerialSettings();
    if (!serial || !m_scanBaudrate)
        return m_attempts < kAttemptsPerBaudrate && SendRequest();
    if (m_attempts >= kAttemptsPerBaudrate) {
        // The next request follows one reply wait after the change.
        m_attempts = 0;
        m_xonSent = false;
        return NextBaudrate();
    }
    // XON lets a station go on that an XOFF had stopped. It is sent once per rate, is not counted
    // as an attempt and gets a reply wait of its own. At the starting rate the order is request,
    // XON, request, because OnPortAcquired sends the first request directly. If the port refuses
    // the XON, the request is sent at once.
    if (!m_xonSent && serial->GetHandshake() == CCommPortSettings::HandshakeSoftware &&
        Send(std::string(1, kXon))) {
        m_xonSent = true;
        m_waiting = true;
        return true;
    }
    return SendRequest();
}

// Changes the real port settings and applies them. When a station answers during the scan, nothing
// here sets the old rate back, so the rate that worked stays.
bool CPartnerIdentifier::NextBaudrate() {
    CCommPortSettings* serial = PortManager() ? PortManager()->GetCommPortSettings() : nullptr;
    if (!serial || m_scanStart == 0)
        return false;
    // One pass over the list, then the rate the scan started with, also
    // when that rate is not in the list.
    if (++m_scanSteps <= CCommPortSettings::kBaudrateCount)
        serial->StepBaudrate();
    else
        serial->SetBaudrate(m_scanStart);
    if (!serial->Apply())
        return false;
    // From 9600 the steps run 14400 to 57600, then 300 to 9600, so the tenth is back at the start.
    // That rate gets its two requests again, then the zero ends the scan. From 115200, which is
    // not in the list, ten steps cover the list and the eleventh call restores 115200.
    if (serial->GetBaudrate() == m_scanStart)
        m_scanStart = 0;  // the next failure ends the identification
    return true;
}

bool CPartnerIdentifier::TrimToAnswer(std::string& reply) {
    if (reply.empty())
        return false;
    // ESC [ ESC [ ? 6 c becomes ESC [ ? 6 c. The loop looks at the front of the buffer alone; text
    // before an answer is cut further down.
    while (reply.size() >= 3 && reply[0] == kEscape && reply[1] == '[' && reply[2] == kEscape)
        reply.erase(0, 2);
    while (reply.size() >= 2 && reply[0] == kControlIntroducer && reply[1] == kControlIntroducer)
        reply.erase(0, 1);
    // The later of the two first occurrences.
    const size_t escape = reply.find(kEscapeAnswer);
    const size_t control = reply.find(kControlAnswer);
    size_t start = std::string::npos;
    // The case of a single match is kept apart because npos is the largest size_t and would win
    // the std::max.
    if (escape != std::string::npos && control != std::string::npos)
        start = std::max(escape, control);
    else
        start = escape != std::string::npos ? escape : control;
    if (start == std::string::npos)
        return false;
    reply.erase(0, start);
    const size_t introducer = reply[0] == kEscape ? kEscapeAnswer.size() : kControlAnswer.size();
    // At least one character must stand between the introducer and the final c: ESC [ ? c has 4
    // characters and fails 4 > 4, ESC [ ? 6 c has 5 and passes. As the test runs after each
    // received character, the first c that satisfies it ends the answer.
    return reply.size() > introducer + 1 && reply.back() == 'c';
}

bool CPartnerIdentifier::MayBeginAnswer(std::string_view bytes) {
    if (bytes.size() >= kLongestAnswer)
        return false;
    for (std::string_view start : {kEscapeAnswer, kControlAnswer}) {
        if (start.starts_with(bytes))
            return true;
        if (bytes.starts_with(start))
            return bytes.substr(start.size()).find_first_not_of("0123456789;") == std::string_view::npos;
    }
    return false;
}

bool CPartnerIdentifier::IsAnswer(std::string_view bytes) {
    if (!bytes.ends_with('c'))
        return false;
    bytes.remove_suffix(1);
    return (bytes.starts_with(kEscapeAnswer) || bytes.starts_with(kControlAnswer)) && MayBeginAnswer(bytes);
}

// The first match in the server's list wins, so its order decides between devices that both match.
// The pointer is borrowed from that list.
CPartnerDevice* CPartnerIdentifier::FindDevice(const std::string& reply) const {
    for (const auto& device : GetServer()->GetPartnerDevices())
        if (device->MatchesIDSequence(reply))
            return device.get();
    return nullptr;
}

void CPartnerIdentifier::OnCharReceived(char c) {
    CCooperativeClient::OnCharReceived(c);
    if (!HasPort())
        return;
    m_reply += c;
    // Keeps the newest bytes, since an answer still to be completed is at the end.
    if (m_reply.size() > kReplyLimit)
        m_reply.erase(0, m_reply.size() - kReplyLimit);
    if (!IsReplyComplete())
        return;
    // The answer is moved out first, because the steps that follow may clear m_reply. An answer
    // that matches no device clears the partner but does not set m_failed, so the next Connected
    // asks again.
    const std::string answer = std::exchange(m_reply, std::string());
    ReleasePort();
    CPartnerDevice* device = FindDevice(answer);
    Identified(device);
    m_identified = device != nullptr;
    // Applying the device's identification settings may have armed it again.
    m_armed = false;
    m_reply.clear();
}

void CPartnerIdentifier::OnRxTimeout() {
    CCooperativeClient::OnRxTimeout();
    if (!m_waiting || GetSilence() < m_replyWait)
        return;
    if (!SendNextRequest())
        Fail();
    // Starts the silence count afresh, otherwise the next attempt would be judged by the silence
    // of this one.
    SetSilence(0);
}

void CPartnerIdentifier::OnTxDone() {
    CCooperativeClient::OnTxDone();
    // The wait begins when the request is completely out, and bytes that came in before that are
    // dropped as no answer to it.
    m_waiting = true;
    m_reply.clear();
    RestoreCharDelay();
}

void CPartnerIdentifier::OnTxTimeout() {
    CCooperativeClient::OnTxTimeout();
    AfterFailedTransmit();
}

void CPartnerIdentifier::OnTxError() {
    CCooperativeClient::OnTxError();
    AfterFailedTransmit();
}

// Moves on without a reply wait, as nothing was asked that could be answered. The failed request
// still counts as an attempt.
void CPartnerIdentifier::AfterFailedTransmit() {
    RestoreCharDelay();
    if (!SendNextRequest())
        Fail();
    SetSilence(0);
}

void CPartnerIdentifier::OnStatusChanged(ConnectionStatus status) {
    CCooperativeClient::OnStatusChanged(status);
    if (status == ConnectionStatus::Connected) {
        m_identified = false;
        // The result of SendRequest is not used here: if Send refuses, m_waiting is set and
        // OnRxTimeout makes the next attempt.
        if (HasPort()) {
            // Reconnected during an identification (a new baud rate): ask again.
            if (!IsTransmitPending())
                SendRequest();
        } else if (m_mode && !m_failed) {
            StartIdentification();
        }
        return;
    }
    // Other states that are not Connected keep the partners but still drop the wish for the port
    // and the collected reply.
    if (status == ConnectionStatus::Disconnected || status == ConnectionStatus::Disconnecting) {
        if (CCommunicationServer* server = GetServer()) {
            server->SetIdentifiedPartner(nullptr);
            server->SetCurrentPartner(nullptr);
        }
        RestoreCharDelay();
    }
    m_identified = false;
    SetSeconds(0);
    m_armed = false;
    m_reply.clear();
}

void CPartnerIdentifier::OnTimer() {
    CCooperativeClient::OnTimer();
    if (HasPort()) {
        // An identification that has not ended within the interval gives up.
        if (GetSeconds() > m_intervall)
            StopIdentification();
        return;
    }
    if (!m_mode || GetSeconds() <= m_intervall)
        return;
    // Reset before the telephone check, so that an identified call is looked at again one interval
    // later and not on every timer tick.
    SetSeconds(0);
    // A station reached by telephone is asked once per call.
    const CSinglePortManager* ports = PortManager();
    if (m_identified && ports && ports->GetPortType() == PortType::Telephony)
        return;
    m_failed = false;
    StartIdentification();
}

void CPartnerIdentifier::OnPartnerIdentified(CPartnerDevice* device) {
    CCooperativeClient::OnPartnerIdentified(device);
    CSettings* settings = GetServer() ? GetServer()->GetIdentificationSettings() : nullptr;
    if (!device || !settings)
        return;
    // The settings are applied only if the device has a section for them and it loads; otherwise
    // the present ones stay in force.
    if (CConfigSection* section = device->FindBySettings(settings); section && section->Load())
        settings->Apply();
}
