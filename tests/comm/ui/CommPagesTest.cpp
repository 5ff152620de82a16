// The pages of the connection sheet, offscreen: what they show of the
// settings, what they refuse, and what OK takes over and applies.

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "comm/FlowControlSettings.h"
#include "comm/IdentificationResponder.h"
#include "comm/IdentificationSettings.h"
#include "comm/NamedPipeSettings.h"
#include "comm/PartnerIdentifier.h"
#include "comm/SerialPortList.h"
#include "comm/SerialPortSettings.h"
#include "comm/SinglePortManager.h"
#include "comm/TCPIPSettings.h"
#include "comm/ui/CommPages.h"
#include "comm/ui/DialogAlerts.h"
#include "config/ConfigStorage.h"
#include "config/SectionArchive.h"
#include "config/pages/BasicPropertySheet.h"
#include "config/pages/SettingsPage.h"
#include "fixtures/TempDir.h"
#include "fixtures/fakecomm/FakeCommServer.h"
#include "fixtures/peers/Peers.h"
#include "fixtures/ui/UiTesting.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextIds.h"
#include "port/KZSerialPortMap.h"

namespace {

QString rangeText(int minimum, int maximum) { return ui::format(ui::textid::IntegerRange, minimum, maximum); }

class Pages : public testing::Test, public uitest::WithApplication {
protected:
    Pages() {
        RegisterBaseSettingsPage();
        RegisterCommSettingsPages();
        dir.write("QMTCPIP.ini", "[Simulator]\r\nDescription=Simulator\r\nAddress=127.0.0.1\r\nPort=6107\r\n");
        tcpBook = std::make_unique<CSectionArchive>(dir.path(), "QMTCPIP.ini", QM_RUNTIME_CLASS(CTCPIPSettings));
        pipeBook = std::make_unique<CSectionArchive>(dir.path(), "QMNamedPipe.ini", QM_RUNTIME_CLASS(CNamedPipeSettings));
        CSinglePortManager& ports = *comm.server().GetPortManager();
        storage.Add(new CConfigSection(&storage, "CommPort", ports.GetCommPortSettings()));
        storage.Add(new CSectionWithArchive(&storage, "NamedPipe", ports.GetNamedPipeSettings(), pipeBook.get()));
        storage.Add(new CSectionWithArchive(&storage, "TCPIP", ports.GetTCPIPSettings(), tcpBook.get()));
        storage.Add(new CConfigSection(&storage, "FlowControl", comm.server().GetFlowControlSettings()));
        storage.Add(new CConfigSection(&storage, "Identification", comm.server().GetIdentificationSettings()));
    }
    ~Pages() override { sheet.reset(); }

    CSinglePortManager& ports() { return *comm.server().GetPortManager(); }
    CCommPortSettings& serial() { return *ports().GetCommPortSettings(); }
    CTCPIPSettings& tcp() { return *ports().GetTCPIPSettings(); }
    CNamedPipeSettings& pipe() { return *ports().GetNamedPipeSettings(); }
    CFlowControlSettings& flow() { return *comm.server().GetFlowControlSettings(); }
    CIdentificationSettings& identification() { return *comm.server().GetIdentificationSettings(); }

    // A sheet with the one page of these settings, shown.
    CBasicPropertySheet& show(CSettings& settings) {
        sheet.reset();
        shown = std::make_unique<CConfigCollection>();
        shown->Add(storage.FindBySettings(&settings));
        sheet = std::make_unique<CBasicPropertySheet>(nullptr, shown.get(), ui::textid::AppTitle);
        sheet->show();
        return *sheet;
    }
    // OK; true when the sheet closed.
    bool ok() {
        sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return sheet->result() == QDialog::Accepted;
    }
    template <class Widget>
    Widget* control(int id) {
        auto* widget = sheet->findChild<Widget*>(QString::number(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }
    QLineEdit* edit(int id) { return control<QLineEdit>(id); }
    QComboBox* combo(int id) { return control<QComboBox>(id); }
    QCheckBox* check(int id) { return control<QCheckBox>(id); }
    QString label(int id) { return control<QLabel>(id)->text(); }

    fixtures::TempDir dir;
    fixtures::FakeCommServer comm;
    std::unique_ptr<CSectionArchive> tcpBook;
    std::unique_ptr<CSectionArchive> pipeBook;
    CConfigStorage storage{dir.path(), "Quillmar.ini"};
    std::unique_ptr<CConfigCollection> shown;
    std::unique_ptr<CBasicPropertySheet> sheet;
    uitest::MessageBoxes boxes;
};

// ---- serial port ---------------------------------------------------------------------

TEST_F(Pages, TheCommPortPageShowsListIndexesAndTakesTheListValuesBack) {
    const struct {
        int baudrate, dataBits, stopBits, parity, handshake;
        const char* shownRate;
        const char* shownBits;
        const char* shownParity;
        const char* shownHandshake;
        int baudrateAfter, dataBitsAfter, parityAfter;
    } cases[] = {
        {9600, 8, 0, 0, 2, "9600", "8", "None", "Software (Xon/Xoff)", 9600, 8, 0},
        {14400, 7, 2, 2, 1, "14400", "7", "Even", "Hardware (RTS/CTS)", 14400, 7, 2},
        {115200, 4, 1, 4, 0, "9600", "5", "Space", "None", 9600, 5, 4},  // above the list counts as 9600
        {100, -1, 0, 7, 0, "300", "8", "", "None", 300, 8, -1},         // parity 7 cannot be shown
    };
    for (const auto& c : cases) {
        serial().SetBaudrate(c.baudrate);
        serial().SetDataBits(c.dataBits);
        serial().SetStopBits(c.stopBits);
        serial().SetParity(c.parity);
        serial().SetHandshake(c.handshake);
        show(serial());
        EXPECT_EQ(combo(6054)->currentText(), c.shownRate) << c.baudrate;
        EXPECT_EQ(combo(6051)->currentText(), c.shownBits) << c.dataBits;
        EXPECT_EQ(combo(6053)->currentText(), c.shownParity) << c.parity;
        EXPECT_EQ(combo(6056)->currentText(), c.shownHandshake) << c.handshake;
        ASSERT_TRUE(ok());
        EXPECT_EQ(serial().GetBaudrate(), c.baudrateAfter);
        EXPECT_EQ(serial().GetDataBits(), c.dataBitsAfter);
        EXPECT_EQ(serial().GetParity(), c.parityAfter);
        EXPECT_EQ(serial().GetHandshake(), c.handshake);
        const KZLineSettings& line = comm.port().configurations.back().dcb;
        EXPECT_EQ(line.fOutxCtsFlow && line.fRtsControl == 2, c.handshake == 1) << "applied";
        EXPECT_EQ(line.fOutX && line.fInX, c.handshake == 2);
    }
}

TEST_F(Pages, TheCommPortPageListsTheMachinesPortsAndTakesATypedName) {
    fixtures::PtyPair pty;
    fixtures::ScopedEnv com7("QUILLMAR_COM7", pty.slavePath());
    show(serial());
    const QString listed = "COM7 (" + QString::fromStdString(pty.slavePath()) + ")";
    EXPECT_GE(combo(6055)->findText(listed), 0) << "a port the environment places";
    EXPECT_EQ(combo(6055)->currentText(), "COM1" + QString(serialports::IsCharacterDevice("/dev/ttyS0") ? " (/dev/ttyS0)" : ""));

    combo(6055)->setCurrentIndex(combo(6055)->findText(listed));
    ASSERT_TRUE(ok());
    EXPECT_EQ(serial().GetComPort(), 7);
    EXPECT_EQ(comm.port().configurations.back().getName(), "com7");

    const std::pair<const char*, int> typed[] = {{"com12", 12}, {" COM3 ", 3}, {"COM255", 255}};
    for (const auto& [text, number] : typed) {
        show(serial());
        combo(6055)->setEditText(text);
        ASSERT_TRUE(ok()) << text;
        EXPECT_EQ(serial().GetComPort(), number) << text;
    }
    for (const char* refused : {"", "COM0", "COM256", "ttyS0", "COMx"}) {
        show(serial());
        combo(6055)->setEditText(refused);
        EXPECT_FALSE(ok()) << refused;
        EXPECT_EQ(boxes.lastText(), ui::format(65111, std::string(refused))) << refused;
        EXPECT_EQ(serial().GetComPort(), 255) << "nothing taken over";
    }
}

TEST_F(Pages, ADeviceNoNumberReachesGetsTheFirstFreeNumberRecordedInTheSettings) {
    fixtures::PtyPair usb;
    const std::string device = dir.path() + "ttyUSB0";
    std::filesystem::create_symlink(usb.slavePath(), device);
    dir.write("ttyUSB1", "not a device");
    std::filesystem::create_symlink(usb.slavePath(), dir.path() + "ttyXYZ0");

    const std::vector<serialports::Entry> entries = serialports::List(&storage, dir.path());
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().number, 0);
    EXPECT_EQ(entries.back().path, device) << "only known kinds of character devices";
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        EXPECT_GT(entries[i].number, 0);

    show(serial());
    combo(6055)->setEditText(QString::fromStdString(device));
    ASSERT_TRUE(ok());
    const int32_t number = serial().GetComPort();
    EXPECT_EQ(storage.ReadString(serialports::kSection, "COM" + std::to_string(number), ""), device);
    EXPECT_EQ(KZSerialPortMap::instance().devicePath(number), device);
    EXPECT_EQ(comm.port().configurations.back().getName(), "com" + std::to_string(number));
    EXPECT_EQ(serialports::NumberFor(device, &storage), number) << "found again, not recorded twice";
    EXPECT_EQ(serialports::List(&storage, dir.path()).back().number, number);
    KZSerialPortMap::instance().setPath(number, "");
}

// ---- named pipe and TCP/IP -------------------------------------------------------------

TEST_F(Pages, ThePipePageShowsTheFullNameAndRefusesAnInvalidOne) {
    const struct {
        const char* server;
        const char* pipe;
        const char* adjusted;
        bool valid;
    } cases[] = {
        {".", "data", "\\\\.\\PIPE\\DATA", true},
        {"\\\\Host\\", " x ", "\\\\HOST\\PIPE\\X", true},
        {"", "A#1", "\\\\.\\PIPE\\A#1", true},
        {".", "a b", "Invalid pipe name", false},
        {".", "", "Invalid pipe name", false},
        {".", "caf\xC3\xA9", "Invalid pipe name", false},
    };
    for (const auto& c : cases) {
        show(pipe());
        edit(6103)->setText(QString::fromUtf8(c.server));
        edit(6102)->setText(QString::fromUtf8(c.pipe));
        EXPECT_EQ(label(6101), c.adjusted) << c.pipe;
        const std::string before = pipe().GetPipeName();
        EXPECT_EQ(ok(), c.valid) << c.pipe;
        if (!c.valid) {
            EXPECT_EQ(pipe().GetPipeName(), before) << "nothing taken over for " << c.pipe;
            EXPECT_TRUE(sheet->isVisible());
        }
    }
    EXPECT_EQ(comm.port().configurations.back().getName(), "pc\\\\.\\pipe\\a#1");
    EXPECT_EQ(boxes.lastText(), ui::text(6001));
    EXPECT_EQ(edit(6102)->maxLength(), 50);
    EXPECT_EQ(edit(6103)->maxLength(), 20);
}

TEST_F(Pages, TheTcpPageRefusesAddressesAndPortsOutsideItsRanges) {
    const struct {
        const char* address;
        const char* port;
        const char* adjusted;
        bool valid;
        QString message;
    } cases[] = {
        {"127.0.0.1", "6000", "127.0.0.1[6000]", true, {}},
        {"lower.case", "32767", "lower.case[32767]", true, {}},
        {"myhost", "0", "Invalid TCP/IP address", false, rangeText(1, 32767)},
        {"myhost", "40000", "Invalid TCP/IP address", false, rangeText(1, 32767)},
        {"my host", "6000", "Invalid TCP/IP address", false, ui::text(6002)},
        {"\\myhost", "6000", "Invalid TCP/IP address", false, ui::text(6002)},
        {"", "6000", "Invalid TCP/IP address", false, ui::text(6002)},
    };
    for (const auto& c : cases) {
        show(tcp());
        edit(6251)->setText(c.address);
        edit(6252)->setText(c.port);
        EXPECT_EQ(label(6253), c.adjusted) << c.address << " " << c.port;
        EXPECT_EQ(ok(), c.valid) << c.address << " " << c.port;
        if (!c.valid) {
            EXPECT_EQ(boxes.lastText(), c.message) << c.address << " " << c.port;
        }
    }
    EXPECT_EQ(tcp().GetAddress(), "lower.case") << "the last valid one, in the case typed";
    EXPECT_EQ(tcp().GetPort(), 32767);
    EXPECT_EQ(comm.port().configurations.back().getName(), "sclower.case[32767]");
}

TEST_F(Pages, PickingABookEntryFillsTheTcpPageAndCancelChangesNothing) {
    show(tcp());
    EXPECT_EQ(label(6253), "127.0.0.1[6000]");
    QComboBox* entries = static_cast<CSettingsPage*>(sheet->GetPage(0))->GetDescriptionCombo();
    ASSERT_EQ(entries->count(), 1);
    entries->setCurrentIndex(0);
    emit entries->activated(0);
    EXPECT_EQ(edit(6252)->text(), "6107");
    EXPECT_EQ(label(6253), "127.0.0.1[6107]");
    sheet->reject();
    EXPECT_EQ(tcp().GetPort(), 6000);
    EXPECT_TRUE(comm.port().configurations.empty());
    EXPECT_FALSE(dir.exists("Quillmar.ini"));

    show(tcp());
    entries = static_cast<CSettingsPage*>(sheet->GetPage(0))->GetDescriptionCombo();
    entries->setCurrentIndex(0);
    emit entries->activated(0);
    ASSERT_TRUE(ok());
    EXPECT_EQ(tcp().GetPort(), 6107);
    EXPECT_EQ(tcp().GetDescription(), "Simulator");
    EXPECT_EQ(comm.port().configurations.back().getName(), "sc127.0.0.1[6107]");
}

// ---- flow control and identification ----------------------------------------------------

TEST_F(Pages, TheFlowControlPageKeepsTheTimeOutsInTheirLimits) {
    const struct {
        const char *delay, *block, *line;
        QString refusal;
    } cases[] = {
        {"1000", "60000", "10000", {}},
        {"0", "0", "0", {}},
        {"1001", "10000", "5000", rangeText(0, 1000)},
        {"20", "60001", "5000", rangeText(0, 60000)},
        {"20", "10000", "10001", rangeText(0, 10000)},
        {"-1", "10000", "5000", rangeText(0, 1000)},
        {"20", "", "5000", ui::text(ui::textid::NotAnInteger)},
    };
    for (const auto& c : cases) {
        show(flow());
        edit(6004)->setText(c.delay);
        edit(6005)->setText(c.block);
        edit(6006)->setText(c.line);
        EXPECT_EQ(ok(), c.refusal.isEmpty()) << c.delay << " " << c.block << " " << c.line;
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(boxes.lastText(), c.refusal);
        }
    }
    show(flow());
    EXPECT_EQ(edit(6005)->text(), "0") << "the last accepted values";
    combo(6001)->setCurrentIndex(1);
    combo(6002)->setCurrentIndex(2);
    combo(6003)->setCurrentIndex(1);
    edit(6004)->setText("20");
    ASSERT_TRUE(ok());
    EXPECT_EQ(flow().GetTransmitControl(), 1);
    EXPECT_EQ(flow().GetEndBlockDetection(), 2);
    EXPECT_EQ(flow().GetEndLineDetection(), 1);
    EXPECT_EQ(ports().GetPort()->delayBetweenSentChars(), 20) << "applied";
    EXPECT_NE(dir.read("Quillmar.ini").find("[FlowControl]\r\nDescription=\r\nTransmitControl=1\r\nSendDelay=20\r\n"),
              std::string::npos);
}

TEST_F(Pages, TheIdentificationPageGreysWhatIsOffAndRefusesBadValues) {
    show(identification());
    EXPECT_EQ(edit(6151)->text(), "11");
    EXPECT_EQ(edit(6153)->text(), "?1c");
    EXPECT_TRUE(edit(6151)->isEnabled());
    check(6152)->setChecked(false);
    EXPECT_FALSE(edit(6151)->isEnabled());
    check(6154)->setChecked(false);
    EXPECT_FALSE(edit(6153)->isEnabled());
    EXPECT_FALSE(check(6155)->isEnabled());
    check(6154)->setChecked(true);
    EXPECT_TRUE(check(6155)->isEnabled());

    const struct {
        const char* intervall;
        const char* response;
        QString refusal;
    } cases[] = {
        {"9", "?1c", rangeText(10, 60)},
        {"61", "?1c", rangeText(10, 60)},
        {"10", "?1;2}c", ui::text(65110)},  // a brace would end the stored sequence
        {"60", "?6c", {}},
    };
    for (const auto& c : cases) {
        show(identification());
        edit(6151)->setText(c.intervall);
        edit(6153)->setText(c.response);
        EXPECT_EQ(ok(), c.refusal.isEmpty()) << c.intervall << " " << c.response;
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(boxes.lastText(), c.refusal) << c.response;
        }
    }
    EXPECT_EQ(edit(6153)->maxLength(), 32);
    EXPECT_EQ(comm.server().GetPartnerIdentifier()->GetIntervall(), 60);
    EXPECT_EQ(comm.server().GetResponder()->GetResponseSequence(), "?6c");
    EXPECT_NE(dir.read("Quillmar.ini").find("ResponseSequence={?6c}"), std::string::npos);

    show(identification());
    check(6154)->setChecked(false);
    check(6152)->setChecked(false);
    ASSERT_TRUE(ok());
    EXPECT_FALSE(comm.server().GetResponder()->IsActive());
    EXPECT_FALSE(comm.server().GetPartnerIdentifier()->GetMode());
}

// The connection's boxes come unasked, maybe while the user types in the
// terminal: a typed key answers none of them.
TEST(DialogAlerts, TheConnectionsBoxesAreAnsweredByNoTypedKey) {
    uitest::ensureApplication();
    uitest::MessageBoxes boxes;
    CDialogAlerts alerts;
    alerts.ShowMessage("Could not open the given connection !");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Could not open the given connection !"));
    EXPECT_EQ(boxes.shown()[0].buttons, ui::Buttons::Ok);
    EXPECT_EQ(boxes.shown()[0].keys, ui::Keys::TabFirst);
}

}  // namespace
