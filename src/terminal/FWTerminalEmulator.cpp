#include "terminal/FWTerminalEmulator.h"

#include <QCloseEvent>

#include "comm/CommunicationServer.h"
#include "comm/PartnerDevice.h"
#include "platform/fileshare/SharedFile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"

QM_IMPLEMENT_CLASS(CFWTerminalEmulator, CTerminalEmulator, false, 0)

namespace {

constexpr int kLogWriteFailed = 9021;

// Text mode: every LF reaches the file as CR LF.
void appendInTextMode(std::string& out, const std::string& line) {
    size_t start = 0;
    for (size_t lf; (lf = line.find('\n', start)) != std::string::npos; start = lf + 1) {
        out.append(line, start, lf - start);
        out += "\r\n";
    }
    out.append(line, start);
}

}  // namespace

CFWTerminalEmulator::CFWTerminalEmulator(CCommunicationServer* server) : m_server(server), m_client(server, this) {
    if (m_server) {
        m_server->RegisterClient(&m_client);
        m_server->SetDefaultOwner(&m_client);
    }
}

CFWTerminalEmulator::~CFWTerminalEmulator() { OnClose(); }

bool CFWTerminalEmulator::Transmit(const std::string& text) { return m_client.QueueLine(text); }

// ---- recording ------------------------------------------------------------------------

bool CFWTerminalEmulator::StartRecording(bool append) {
    if (IsRecording() || m_logFileName.empty())
        return false;
    // Held before anything changes, so a file another document holds keeps its bytes.
    std::unique_ptr<fileshare::SharedFile> file = fileshare::SharedFile::openDenyWrite(m_logFileName, true);
    if (!file || (!append && !file->truncate()))
        return false;
    m_logFile = std::move(file);
    return true;
}

void CFWTerminalEmulator::StopRecording() {
    if (!m_logFile || !WritePending())
        return;
    const bool closed = m_logFile->close();
    m_logFile.reset();
    if (!closed)
        ui::postMessageBox(ui::format(kLogWriteFailed, ui::Path{m_logFileName}));
}

bool CFWTerminalEmulator::SetLogFileName(const std::string& name) {
    if (IsRecording())
        return false;
    m_logFileName = name;
    return true;
}

bool CFWTerminalEmulator::Record(const std::string& line) {
    CTerminalEmulator::Record(line);
    if (!m_logFile)
        return true;
    appendInTextMode(m_pending, line);
    if (m_pending.size() >= kPendingLimit)
        return WritePending();
    if (!m_writeQueued) {
        m_writeQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_writeQueued = false;
                WritePending();
            },
            Qt::QueuedConnection);
    }
    return true;
}

bool CFWTerminalEmulator::WritePending() {
    if (!m_logFile || m_pending.empty())
        return true;
    const bool written = m_logFile->append(m_pending);
    m_pending.clear();
    if (!written)
        StopAfterWriteError();
    return written;
}

void CFWTerminalEmulator::StopAfterWriteError() {
    m_pending.clear();
    m_logFile->close();
    m_logFile.reset();
    ui::postMessageBox(ui::format(kLogWriteFailed, ui::Path{m_logFileName}));
}

// ---- line editing -----------------------------------------------------------------------

void CFWTerminalEmulator::OnBeginLineEdit() {
    CTerminalEmulator::OnBeginLineEdit();
    if (!m_focused || !m_server)
        return;
    const CPartnerDevice* partner = m_server->GetCurrentPartner();
    if (!partner)
        return;
    const std::string abort = partner->GetAbortCommandStatement();
    if (abort.empty())
        return;
    m_client.ClearQueue();
    m_client.SendAbortCommand(abort);
}

// ---- window -----------------------------------------------------------------------------

void CFWTerminalEmulator::OnClose() {
    m_client.DetachTerminal();
    if (m_server) {
        m_server->UnregisterClient(&m_client);
        if (m_server->GetDefaultOwner() == &m_client)
            m_server->SetDefaultOwner(nullptr);
    }
    m_server = nullptr;
    StopRecording();
}

bool CFWTerminalEmulator::FramesReplyLines() const {
    const CPartnerDevice* partner = m_server ? m_server->GetCurrentPartner() : nullptr;
    return partner && partner->GetCategory() == PartnerCategory::Controller;
}

void CFWTerminalEmulator::OnFocusChanged(bool focused) {
    m_focused = focused;
    if (!focused)
        m_client.ShortenPortHoldTime();
}

void CFWTerminalEmulator::closeEvent(QCloseEvent* event) {
    OnClose();
    CTerminalEmulator::closeEvent(event);
}
