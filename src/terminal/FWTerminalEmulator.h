#pragma once
// The terminal bound to the communication server: what the user types goes
// to the station through the terminal's client (no local echo: the station
// echoes), what the station sends is shown, and losing the focus gives the
// port back sooner. The client is registered with the server and is its
// default owner for the terminal's whole life.
//
// While recording, every completed screen line goes to the log file as the
// terminal delivers it (all its columns and CR LF), written in text mode, so
// each line ends with CR CR LF. The lines of one pass of the event loop reach
// the system together when the pass is over (a write per line would cost as
// much as the emulation itself). The file is held against other writers while
// it is open; a write error stops the recording and is shown once.

#include <memory>
#include <string>

#include "terminal/TerminalClient.h"
#include "terminal/TerminalEmulator.h"

class CCommunicationServer;

namespace fileshare {
class SharedFile;
}

class CFWTerminalEmulator : public CTerminalEmulator {
    Q_OBJECT
    QM_DECLARE_CLASS(CFWTerminalEmulator)
public:
    static constexpr const char* kDefaultLogFileName = "record.log";
    // Lines waiting for the end of the pass are written at once beyond this.
    static constexpr size_t kPendingLimit = 64 * 1024;

    explicit CFWTerminalEmulator(CCommunicationServer* server = nullptr);
    ~CFWTerminalEmulator() override;

    CTerminalClient& GetClient() { return m_client; }
    CCommunicationServer* GetServer() const { return m_server; }
    // The terminal or one of its line editors has the focus.
    bool IsFocused() const { return m_focused; }

    // Opens the log file (made when missing; emptied first unless appending);
    // false when recording already, without a name, or when the file cannot
    // be held for writing, which then keeps its bytes.
    bool StartRecording(bool append);
    // Writes what is pending, then closes the file.
    void StopRecording();
    bool IsRecording() const { return m_logFile != nullptr; }
    const std::string& GetLogFileName() const { return m_logFileName; }
    // False and no change while recording.
    bool SetLogFileName(const std::string& name);

    bool Transmit(const std::string& text) override;
    bool Record(const std::string& line) override;
    // Sends the current partner's abort command while the terminal has the focus.
    void OnBeginLineEdit() override;
    // The window closes: the client lets go of the terminal and the server.
    void OnClose();

protected:
    // While the current partner is of category 3.
    bool FramesReplyLines() const override;
    void OnFocusChanged(bool focused) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Hands the pending lines to the system; false after a write error.
    bool WritePending();
    // Recording ends first; the message comes once the current callback has returned.
    void StopAfterWriteError();

    CCommunicationServer* m_server;  // not owned
    CTerminalClient m_client;
    bool m_focused = false;
    std::string m_logFileName = kDefaultLogFileName;
    std::unique_ptr<fileshare::SharedFile> m_logFile;
    std::string m_pending;  // lines of this pass, in the file's bytes
    bool m_writeQueued = false;
};
