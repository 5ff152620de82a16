#include "TransferEndToEnd.h"

#include <QComboBox>
#include <QTimer>

#include "app/AppIds.h"
#include "comm/CommunicationServer.h"
#include "comm/SinglePortManager.h"
#include "comm/ui/CommunicationPartnerDlg.h"
#include "editor/TamrelDoc.h"
#include "textdoc/BasicTextViewer.h"

namespace apptest {

Lines loggedStatements(const std::string& log) {
    Lines statements;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        // "YYYY-MM-DD HH:MM:SS.mmm < text"
        if (line.size() >= 25 && line.compare(23, 3, " < ") == 0)
            statements.push_back(line.substr(26));
        else if (line.size() == 25 && line.compare(23, 2, " <") == 0)
            statements.push_back("");
        start = end + 1;
    }
    return statements;
}

struct Watch::Timer {
    QTimer timer;
};

Watch::Watch(std::function<bool()> step) : m_timer(std::make_unique<Timer>()) {
    QObject::connect(&m_timer->timer, &QTimer::timeout, [this, step = std::move(step)] {
        if (step())
            m_timer->timer.stop();
    });
    m_timer->timer.start(5);
}

Watch::~Watch() = default;

void TransferEndToEnd::startProgram(const std::string& rules, Lines options, bool throughRelay) {
    ASSERT_NO_FATAL_FAILURE(connectProgram(rules, std::move(options), throughRelay));
    choosePartner("Demo Controller");
    ASSERT_TRUE(server->GetCurrentPartner());
}

void TransferEndToEnd::connectProgram(const std::string& rules, Lines options, bool throughRelay) {
    if (!rules.empty())
        options.insert(options.end(), {"--rules", program.dir().write("rules.ini", rules)});
    station = std::make_unique<fixtures::StationProcess>(options);
    ASSERT_TRUE(station->started()) << station->error();
    int port = station->port();
    if (throughRelay) {
        relay = std::make_unique<fixtures::Relay>(static_cast<uint16_t>(port));
        port = relay->port();
    }
    // The partner is chosen by hand here, so no identification takes the port meanwhile.
    program.writeWindowsFile("Quillmar.ini", std::string("[Connection]\r\nLastPortType=4\r\nUseConversionTable=") +
                                                 (sampleConversionTable ? "1" : "0") +
                                                 "\r\n[Identification]\r\nMode=0\r\n[TCPIP]\r\nAddress=127.0.0.1\r\nPort=" +
                                                 std::to_string(port) + "\r\n");
    if (sampleConversionTable)
        program.writeProgramFile("CommConversion.cnv", fixtures::readFile(fixtures::sourcePath(
                                                           "src/app/data/samples/CommConversion.cnv")));
    program.writeProgramFile("Demo.dev", fixtures::readFile(fixtures::sourcePath("src/app/data/Demo.dev")));
    ASSERT_TRUE(program.start());
    server = program.app().GetCommunicationServer();
    ASSERT_TRUE(waitFor([this] { return server->GetConnectionStatus() == ConnectionStatus::Connected; }, 5000));
}

void TransferEndToEnd::openDocument(const std::string& name, const std::string& bytes) {
    doc = dynamic_cast<CTamrelDoc*>(program.app().OpenDocumentFile(program.dir().write(name, bytes)));
    ASSERT_TRUE(doc);
    view = doc->GetView();
    ASSERT_TRUE(view);
    text = doc->GetTextStore().bytes();
}

void TransferEndToEnd::openSample() {
    openDocument("demo.tml", fixtures::readFile(fixtures::sourcePath("src/app/data/samples/demo.tml")));
}

void TransferEndToEnd::choosePartner(const QString& name) {
    ASSERT_TRUE(program.app().UpdateCommand(app::cmd::SetCommunicationPartner).enabled());
    Watch watch([name] {
        auto* dialog = shown<CCommunicationPartnerDlg>();
        if (!dialog)
            return false;
        dialog->combo()->setCurrentIndex(dialog->combo()->findText(name));
        dialog->accept();
        return true;
    });
    program.app().ExecuteCommand(app::cmd::SetCommunicationPartner);
}

Lines TransferEndToEnd::rows() const {
    Lines all;
    for (const auto& error : doc->GetTransferErrors().GetErrors())
        all.push_back(error->GetDescription() + "|" + error->GetContext().GetBlock().GetName() + "|" +
                      std::to_string(error->GetContext().GetLine().GetIndex()));
    return all;
}

Lines TransferEndToEnd::lines() const {
    Lines all;
    const textstore::TextStore& store = doc->GetTextStore();
    for (int i = 0; i < store.lineCount(); ++i)
        all.push_back(store.lineText(i));
    return all;
}

}  // namespace apptest
