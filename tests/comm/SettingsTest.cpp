// The connection, flow control and conversion settings: their keys, what
// applying them configures, and reading the port's configuration back.

#include <functional>
#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommTestSupport.h"
#include "comm/CharConvSettings.h"
#include "comm/FlowControlSettings.h"
#include "comm/NamedPipeSettings.h"
#include "comm/SerialPortSettings.h"
#include "comm/SinglePortManager.h"
#include "comm/TCPIPSettings.h"
#include "config/ConfigStorage.h"
#include "fixtures/TempDir.h"
#include "fixtures/fakecomm/FakeCommServer.h"
#include "fixtures/fakewrapper/FakeDevice.h"
#include "platform/codepage/AsciiCase.h"
#include "platform/ini/IniFile.h"

namespace {

using commtest::eventually;

using Keys = std::map<std::string, std::string>;

// Ties a settings object to section "S" of a settings.ini in a temporary directory. saved() shows
// the raw keys a save leaves in the file, and load() feeds key lines to an object. Both build a
// short-lived CConfigSection around the caller's object, so the test reads the results from that
// object afterwards.
class SettingsFile : public testing::Test {
protected:
    // Saves the settings into a fresh section and gives back every key of it.
    Keys saved(CSettings& settings) {
        CConfigSection section(&storage, "S", &settings);
        EXPECT_TRUE(section.Save());
        // Checked in the helper so that any test saving a changed object also proves that saving
        // clears the flag.
        EXPECT_FALSE(settings.IsModified());
        Keys keys;
        // The file is read through ini::File instead of a second settings object, so the key
        // spelling and the stored text are compared, not a value that passed through the same
        // class twice.
        ini::File file(storage.GetPath());
        for (const std::string& key : file.keyNames("S"))
            keys[key] = file.read("S", key).value_or("?");
        // One test saves several classes into the same section. Without the deletion, ComPort or
        // Baudrate from the first save could turn up in the keys of the next.
        ini::File(storage.GetPath()).deleteSection("S");
        return keys;
    }
    // The body holds just key lines, each ended with \r\n; the section header is put in front
    // here. Calling it repeatedly on one object is intended, since tests check which values
    // survive a load.
    void load(CSettings& settings, const std::string& body) {
        dir.write("settings.ini", "[S]\r\n" + body);
        CConfigSection section(&storage, "S", &settings);
        EXPECT_TRUE(section.Load());
    }

    // Must stay declared before storage: members are built in declaration order, and storage is
    // initialised from dir.path().
    fixtures::TempDir dir;
    CConfigStorage storage{dir.path(), "settings.ini"};
};

// Whole maps are compared, so an extra key fails the test just as a missing or renamed one does.
// The objects have no port manager, which saving therefore does not need.
TEST_F(SettingsFile, DefaultsAreSavedUnderTheirKeys) {
    CCommPortSettings comm;
    EXPECT_EQ(saved(comm), (Keys{{"Description", ""}, {"ComPort", "1"}, {"Baudrate", "9600"}, {"DataBits", "8"},
                                 {"StopBits", "0"}, {"Parity", "0"}, {"Handshake", "2"}}));
    CFlowControlSettings flow;
    EXPECT_EQ(saved(flow), (Keys{{"Description", ""}, {"TransmitControl", "2"}, {"SendDelay", "0"},
                                 {"EndLineDetection", "0"}, {"WaitEndLine", "5000"}, {"EndBlockDetection", "0"},
                                 {"WaitEndBlock", "10000"}}));
    CTCPIPSettings tcp;
    EXPECT_EQ(saved(tcp), (Keys{{"Description", ""}, {"Address", "127.0.0.1"}, {"Port", "6000"}}));
    CNamedPipeSettings pipe;
    EXPECT_EQ(saved(pipe), (Keys{{"Description", ""}, {"PipeType", "0"}, {"ServerName", ""}, {"PipeName", ""}}));
}

TEST_F(SettingsFile, LoadChangesOnlyTheKeysPresentAndClearsTheFlag) {
    CFlowControlSettings flow;
    // 60001 differs from the default of 10000, so keeping the present value can be told apart from
    // falling back to the default.
    flow.SetWaitEndBlock(60001);
    ASSERT_TRUE(flow.IsModified());
    load(flow, "Description=x\r\n");
    EXPECT_EQ(flow.GetWaitEndBlock(), 60001) << "missing keys keep the present value";
    EXPECT_FALSE(flow.IsModified());
    // The second load works on the same object: TransmitControl goes from its default 2 to 0,
    // while the 60001 set by hand has to survive this load as well.
    load(flow, "TransmitControl=0\r\nWaitEndLine=-5\r\n");
    EXPECT_EQ(flow.GetTransmitControl(), 0);
    EXPECT_EQ(flow.GetWaitEndLine(), -5) << "file values are not limited";
    EXPECT_EQ(flow.GetWaitEndBlock(), 60001);

    CCommPortSettings comm;
    load(comm, "Baudrate=19200\r\nParity=7\r\n");
    EXPECT_EQ(comm.GetBaudrate(), 19200);
    EXPECT_EQ(comm.GetParity(), 7);
    EXPECT_EQ(comm.GetComPort(), 1);
}

TEST(SettingsFlags, SettersMarkOnlyChanges) {
    CCommPortSettings comm;
    // 9600 is already the default, so this call changes nothing and the flag stays clear. 300 is a
    // real change; repeating it changes nothing either, but must not reset the flag.
    comm.SetBaudrate(9600);
    EXPECT_FALSE(comm.IsModified());
    comm.SetBaudrate(300);
    EXPECT_TRUE(comm.IsModified());
    comm.SetBaudrate(300);
    EXPECT_TRUE(comm.IsModified()) << "a modified object stays modified";
}

TEST(SettingsCopies, CloneCopiesEveryValueButNotThePortManager) {
    fixtures::FakeCommServer comm;
    // The original does get a port manager, so the failing Apply and Retrieve on the copy show
    // that Clone leaves it behind.
    CCommPortSettings original(comm.server().GetPortManager());
    original.SetComPort(3);
    original.SetHandshake(1);
    original.SetDescription("lab");
    std::unique_ptr<CSettings> copy(original.Clone());
    // Clone hands back a base pointer that the caller owns; the cast proves that the copy has the
    // concrete class and not just the common base.
    auto* serial = dynamic_cast<CCommPortSettings*>(copy.get());
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->GetComPort(), 3);
    EXPECT_EQ(serial->GetHandshake(), 1);
    EXPECT_EQ(serial->GetDescription(), "lab");
    EXPECT_FALSE(serial->Apply()) << "a copy made by class has no port manager";
    EXPECT_FALSE(serial->Retrieve());
    // Both classes derive from CSerialPortSettings, yet a shared base is not enough: copying from
    // another concrete class is refused with false.
    EXPECT_FALSE(CTCPIPSettings().CopyFrom(&original));
}

// ---- serial port -------------------------------------------------------------

struct HandshakeCase {
    // The value given to SetHandshake; the remaining fields are what the line settings must hold
    // after Apply.
    int handshake;
    bool cts, outX, inX;
    uint8_t rts;
};

TEST(CommPortSettings, ApplyBuildsTheSerialLineSettings) {
    // Handshake 0 leaves the flow flags off, 1 turns on CTS flow and sets fRtsControl to 2, and 2
    // turns on fOutX and fInX with fRtsControl at 0.
    const HandshakeCase cases[] = {{0, false, false, false, 0}, {1, true, false, false, 2}, {2, false, true, true, 0}};
    for (const HandshakeCase& c : cases) {
        // A new server for each case keeps the list of configurations at exactly one entry, so
        // configurations[0] belongs to the handshake being tested.
        fixtures::FakeCommServer comm;
        CCommPortSettings& settings = *comm.server().GetPortManager()->GetCommPortSettings();
        settings.SetComPort(2);
        settings.SetBaudrate(19200);
        settings.SetDataBits(7);
        settings.SetParity(0);
        settings.SetStopBits(2);
        settings.SetHandshake(c.handshake);
        ASSERT_TRUE(settings.Apply());
        EXPECT_FALSE(settings.IsModified());
        ASSERT_EQ(comm.port().configurations.size(), 1u);
        const KZPortCfg& cfg = comm.port().configurations[0];
        // The port number 2 becomes "com2" in the configuration but "COM2" in the connection text
        // checked below, so the two spellings are not interchangeable.
        EXPECT_EQ(cfg.getName(), "com2");
        EXPECT_EQ(cfg.getType(), KZDeviceType::Serial);
        const KZLineSettings& line = cfg.dcb;
        EXPECT_EQ(line.BaudRate, 19200u);
        EXPECT_EQ(line.ByteSize, 7);
        EXPECT_EQ(line.StopBits, 2);
        // Parity 0 has to leave fParity off; the next test covers the other side with a code that
        // switches it on.
        EXPECT_FALSE(line.fParity);
        EXPECT_EQ(line.fOutxCtsFlow, c.cts) << c.handshake;
        EXPECT_EQ(line.fRtsControl, c.rts) << c.handshake;
        EXPECT_EQ(line.fOutX, c.outX) << c.handshake;
        EXPECT_EQ(line.fInX, c.inX) << c.handshake;
        EXPECT_EQ(line.fDtrControl, 0);
        EXPECT_EQ(line.ErrorChar, 0x3F);
        EXPECT_EQ(comm.server().GetPortManager()->GetPortType(), PortType::Serial);
        EXPECT_EQ(comm.server().GetPortManager()->GetConnectionText(), "COM2,19200");
    }
}

TEST(CommPortSettings, ParityCodeTravelsEvenWhenOff) {
    fixtures::FakeCommServer comm;
    CCommPortSettings& settings = *comm.server().GetPortManager()->GetCommPortSettings();
    settings.SetParity(2);
    settings.Apply();
    // Code 2 does two things in the line settings: it turns fParity on and arrives unchanged in
    // Parity. back() is the configuration made by the Apply just before.
    EXPECT_TRUE(comm.port().configurations.back().dcb.fParity);
    EXPECT_EQ(comm.port().configurations.back().dcb.Parity, 2);
    EXPECT_EQ(CCommPortSettings().GetConnectionText(), "COM1,9600");
}

TEST(CommPortSettings, ListConversionsAndBaudrateSteps) {
    // 57600 wraps round to 300. The rate 100 steps to 600 just as 300 does, and 115200 steps to
    // 14400 just as 9600 does, so an unusual rate still lands on a defined next one.
    const std::pair<int, int> steps[] = {{300, 600}, {9600, 14400}, {57600, 300}, {100, 600}, {115200, 14400}};
    for (const auto& [from, to] : steps) {
        CCommPortSettings settings;
        settings.SetBaudrate(from);
        settings.StepBaudrate();
        EXPECT_EQ(settings.GetBaudrate(), to) << from;
    }
    EXPECT_EQ(CCommPortSettings::BaudrateToIndex(115200), 5);
    EXPECT_EQ(CCommPortSettings::BaudrateToIndex(300), 0);
    // An index out of range on either side, -1 or 10, gives 57600 and not the first rate.
    // IndexToPort differs: -3 gives port 1.
    EXPECT_EQ(CCommPortSettings::IndexToBaudrate(-1), 57600);
    EXPECT_EQ(CCommPortSettings::IndexToBaudrate(10), 57600);
    // Ports count from 1 and indexes from 0, so port 1 is index 0. Port 0 gives 0 as well instead
    // of -1, and port 12 gives 7 instead of 11.
    EXPECT_EQ(CCommPortSettings::PortToIndex(0), 0);
    EXPECT_EQ(CCommPortSettings::PortToIndex(1), 0);
    EXPECT_EQ(CCommPortSettings::PortToIndex(12), 7);
    EXPECT_EQ(CCommPortSettings::IndexToPort(-3), 1);
    // Seen as unsigned, -1 is a huge number, so it ends at index 3 and not at index 0, where 4
    // ends. Index 2 stands for 7 data bits.
    EXPECT_EQ(CCommPortSettings::DataBitsToIndex(-1), 3) << "compared unsigned";
    EXPECT_EQ(CCommPortSettings::DataBitsToIndex(4), 0);
    EXPECT_EQ(CCommPortSettings::IndexToDataBits(2), 7);
}

// ---- TCP/IP and named pipes --------------------------------------------------

TEST(TCPIPSettings, AddressCleaningAndValidation) {
    CTCPIPSettings settings;
    // The literal is two backslashes, the host and a trailing blank; the setter strips both ends
    // before storing.
    EXPECT_TRUE(settings.SetAddress("\\\\host.example "));
    EXPECT_EQ(settings.GetAddress(), "host.example");
    // Nothing is left of this text after cleaning, so the setter reports false and the earlier
    // address stays in place.
    EXPECT_FALSE(settings.SetAddress("   "));
    EXPECT_EQ(settings.GetAddress(), "host.example");
    // The validity check does no cleaning of its own: a blank or backslash inside the host fails,
    // as does an empty host. Port 32767 still passes, while 0, -1 and 40000 do not.
    const std::tuple<const char*, int, bool> valid[] = {
        {"myhost", 7000, true}, {"10.0.0.1", 32767, true}, {"myhost", 0, false}, {"myhost", 40000, false},
        {"myhost", -1, false},  {"my host", 6000, false},  {"my\\host", 6000, false}, {"", 6000, false},
    };
    for (const auto& [address, port, expected] : valid)
        EXPECT_EQ(CTCPIPSettings::IsValidAddress(address, port), expected) << address << " " << port;
    // Blanks and backslashes go from both ends, and the case of the host is kept. A host with
    // nothing left gives an empty string, not a bare "[6001]".
    EXPECT_EQ(CTCPIPSettings::BuildSocketAddress(" \\MyHost\\ ", 6001), "MyHost[6001]");
    EXPECT_EQ(CTCPIPSettings::BuildSocketAddress("  ", 6001), "");
}

TEST(NamedPipeSettings, NamesAreCleanedAndValidated) {
    // Server and pipe are cleaned and put in upper case before joining: "\\Host\" and " x " give
    // \\HOST\PIPE\X. An empty server becomes ".", the local computer.
    EXPECT_EQ(CNamedPipeSettings::BuildPipeName("\\\\Host\\", " x "), "\\\\HOST\\PIPE\\X");
    EXPECT_EQ(CNamedPipeSettings::BuildPipeName("", "data"), "\\\\.\\PIPE\\DATA");
    EXPECT_TRUE(CNamedPipeSettings::IsValidPipeName(".", "A#1"));
    EXPECT_FALSE(CNamedPipeSettings::IsValidPipeName(".", "a b"));
    EXPECT_FALSE(CNamedPipeSettings::IsValidPipeName(".", ""));
    CNamedPipeSettings settings;
    EXPECT_FALSE(settings.SetPipeName("  "));
    EXPECT_TRUE(settings.SetPipeName("data"));
    // An empty server is accepted and turned into ".", whereas an empty pipe name is refused
    // above.
    EXPECT_TRUE(settings.SetServerName(""));
    EXPECT_EQ(settings.GetServerName(), ".");
    EXPECT_EQ(settings.GetFullPipeName(), "\\\\.\\PIPE\\DATA");
    const std::string own = LocalComputerName();
    if (!own.empty()) {
        // The lower-case spelling shows that the comparison with the computer's own name ignores
        // case. The own name is then replaced by "." in the full pipe name. Where no computer name
        // is available, this part is skipped.
        settings.SetServerName(codepage::toLowerAscii(own));
        EXPECT_TRUE(settings.IsLocalServer());
        EXPECT_EQ(settings.GetFullPipeName(), "\\\\.\\PIPE\\DATA");
    }
    settings.SetServerName("elsewhere-host");
    EXPECT_EQ(settings.GetFullPipeName(), "\\\\ELSEWHERE-HOST\\PIPE\\DATA");
    EXPECT_EQ(settings.GetConnectionText(), "DATA");
}

TEST_F(SettingsFile, NamedPipeLoadDefaultsTheServerAndKeepsThePipe) {
    CNamedPipeSettings settings;
    settings.SetPipeName("KEEP");
    // Missing and empty keys take different paths here: the absent ServerName ends up as ".",
    // although a fresh object saves it empty, and the empty PipeName does not overwrite "KEEP".
    load(settings, "PipeName=\r\n");
    EXPECT_EQ(settings.GetServerName(), ".");
    EXPECT_EQ(settings.GetPipeName(), "KEEP");
}

struct ApplyCase {
    const char* name;
    // Fills the manager's own settings object and returns it. It is a function because the manager
    // exists only once the test body runs.
    std::function<CSerialPortSettings&(CSinglePortManager&)> prepare;
    const char* device;
    PortType type;
    std::function<bool(CSinglePortManager&)> retrieved;
};

// GoogleTest finds this by its name and prints the case name with it; otherwise it would show the
// bytes of the struct.
void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

// Apply configures the real port on the fake device; Retrieve reads it back.
class RoundTrip : public testing::TestWithParam<ApplyCase> {};

TEST_P(RoundTrip, RetrieveGivesBackWhatApplyConfigured) {
    fixtures::FakeDevice device;
    CSinglePortManager manager(nullptr, {&device.factory(), nullptr});
    CSerialPortSettings& settings = GetParam().prepare(manager);
    ASSERT_TRUE(settings.Apply());
    EXPECT_EQ(manager.GetPortType(), GetParam().type);
    // Polled because the port may take the configuration over only after Apply has returned, and
    // Retrieve below reads from that port.
    ASSERT_TRUE(eventually([&] { return manager.GetPort()->cfg().getName() == GetParam().device; }));
    // Scramble the values, then read them back from the port.
    std::unique_ptr<rtti::Object> blank(settings.GetRuntimeClass()->create());
    // The blank object carries the defaults, so com port 3 and 19200 go back to 1 and 9600.
    // Without this step a Retrieve that did nothing would pass.
    ASSERT_TRUE(settings.CopyFrom(dynamic_cast<CSettings*>(blank.get())));
    ASSERT_TRUE(settings.Retrieve());
    EXPECT_FALSE(settings.IsModified());
    EXPECT_TRUE(GetParam().retrieved(manager));
    // Another kind of device is not read.
    for (CSerialPortSettings* other : std::initializer_list<CSerialPortSettings*>{
             manager.GetCommPortSettings(), manager.GetTCPIPSettings(), manager.GetNamedPipeSettings()})
        if (other != &settings) {
            EXPECT_FALSE(other->Retrieve()) << other->GetRuntimeClass()->name;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Connections, RoundTrip,
    testing::Values(
        ApplyCase{"Serial",
                  [](CSinglePortManager& m) -> CSerialPortSettings& {
                      // Taken by reference, and the lambda states a reference return type, because
                      // Apply must run on the object inside the manager and not on a copy.
                      auto& s = *m.GetCommPortSettings();
                      s.SetComPort(3);
                      s.SetBaudrate(19200);
                      s.SetHandshake(1);
                      return s;
                  },
                  "com3", PortType::Serial,
                  [](CSinglePortManager& m) {
                      auto& s = *m.GetCommPortSettings();
                      return s.GetComPort() == 3 && s.GetBaudrate() == 19200 && s.GetHandshake() == 1;
                  }},
        ApplyCase{"TcpIp",
                  [](CSinglePortManager& m) -> CSerialPortSettings& {
                      auto& s = *m.GetTCPIPSettings();
                      s.SetAddress("MyHost");
                      s.SetPort(7000);
                      return s;
                  },
                  "scmyhost[7000]", PortType::TcpIp,
                  [](CSinglePortManager& m) {
                      auto& s = *m.GetTCPIPSettings();
                      // "MyHost" comes back as "myhost": the device name holds the host in lower
                      // case, so the original spelling cannot be recovered.
                      return s.GetAddress() == "myhost" && s.GetPort() == 7000;
                  }},
        ApplyCase{"NamedPipe",
                  [](CSinglePortManager& m) -> CSerialPortSettings& {
                      auto& s = *m.GetNamedPipeSettings();
                      s.SetServerName(".");
                      s.SetPipeName("data");
                      return s;
                  },
                  "pc\\\\.\\pipe\\data", PortType::NamedPipe,
                  [](CSinglePortManager& m) {
                      auto& s = *m.GetNamedPipeSettings();
                      // The pipe was set as "data" and its device name is lower case, but the
                      // settings give the name back in upper case.
                      return s.GetServerName() == "." && s.GetPipeName() == "DATA";
                  }}),
    [](const testing::TestParamInfo<ApplyCase>& param) { return std::string(param.param.name); });

TEST(FlowControlSettings, ApplySetsTheCharacterDelayOnly) {
    fixtures::FakeDevice device;
    CSinglePortManager manager(nullptr, {&device.factory(), nullptr});
    CFlowControlSettings flow(&manager);
    flow.SetSendDelay(20);
    ASSERT_TRUE(flow.Apply());
    EXPECT_FALSE(flow.IsModified());
    // The serial port is configured only after the flow settings were applied, so the delay of 20
    // has to be remembered until the device is opened.
    manager.GetCommPortSettings()->Apply();
    device.releaseOpen();
    EXPECT_TRUE(eventually([&] { return device.charDelay() == 20; }));
    EXPECT_TRUE(flow.Retrieve());
    EXPECT_FALSE(CFlowControlSettings().Apply());
    EXPECT_FALSE(CFlowControlSettings().Retrieve());
}

// ---- conversion tables -------------------------------------------------------

TEST_F(SettingsFile, ConversionValuesKeepTheirLowByte) {
    CCharConvSettings table;
    // 321 is 256 + 65, so its low byte is 65, and -1 has the low byte 255. Char66 is not in the
    // text, so entry 66 keeps its identity value.
    load(table, "Char65=97\r\nChar200=321\r\nChar1=-1\r\nChar2=\r\n");
    EXPECT_EQ(table.GetEntry(65), 97);
    EXPECT_EQ(table.GetEntry(200), 65);
    EXPECT_EQ(table.GetEntry(1), 255);
    EXPECT_EQ(table.GetEntry(2), 0) << "an empty value reads as 0";
    EXPECT_EQ(table.GetEntry(66), 66);
    EXPECT_FALSE(table.IsModified());
}

TEST(CharConvSettings, ConvertsEveryByteOfTheText) {
    CCharConvSettings table;
    // The explicit length is needed: built from the literal alone, the string would end at the
    // zero byte.
    std::string text("A\0A", 3);
    table.Convert(text);
    EXPECT_EQ(text, std::string("A\0A", 3)) << "identity";
    table.SetEntry('A', 'a');
    // Mapping to 0 must not shorten the text: "ABA" becomes 'a', a zero byte and 'a', still three
    // bytes long.
    table.SetEntry('B', 0);
    table.Convert(text);
    EXPECT_EQ(text, std::string("a\0a", 3)) << "bytes after a zero byte are converted too";
    std::string withZero = "ABA";
    table.Convert(withZero);
    EXPECT_EQ(withZero, std::string("a\0a", 3));
    std::string empty;
    table.Convert(empty);
    EXPECT_TRUE(empty.empty());
}

TEST_F(SettingsFile, ConversionSaveWritesOnlyTheChangedEntries) {
    CCharConvSettings table;
    table.SetEntry(65, 97);
    // Entries equal to their own index are left out, so out of the whole table only Char65 is
    // written next to Description.
    Keys keys = saved(table);
    EXPECT_EQ(keys, (Keys{{"Description", ""}, {"Char65", "97"}}));

    // saved() deleted the section, so the key is put back by hand to give the next Save something
    // to remove.
    dir.write("settings.ini", "[S]\r\nChar65=97\r\n");
    // A missing key means identity, so skipping the entry on saving is not enough: a leftover
    // Char65=97 would bring 97 back at the next load.
    table.SetEntry(65, 65);
    CConfigSection section(&storage, "S", &table);
    ASSERT_TRUE(section.Save());
    EXPECT_FALSE(section.KeyExists("Char65")) << "the key of an entry set back to identity is removed";
    CCharConvSettings reloaded;
    CConfigSection again(&storage, "S", &reloaded);
    again.Load();
    EXPECT_EQ(reloaded.GetEntry(65), 65) << "an entry set back to identity loads as identity";
}

}  // namespace
