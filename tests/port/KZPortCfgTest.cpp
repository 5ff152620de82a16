/*
 * Checks how a port configuration turns a device name and a mode into a type, flags and a path,
 * and how call parameters and errors behave as values. The name table runs each name through
 * setName on a fresh configuration and reads the three results back. The other tests set the mode
 * after the name, copy a configuration, or hand KZCallParams raw blocks whose first four bytes
 * claim a size. No device is opened here.
 */
#include "port/KZErrors.h"
#include "port/KZPortCfg.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using F = uint32_t;
constexpr F kNoDevice = KZCfgFlags::NoDevice;
// The table compares the whole flag word, so an extra bit fails a row just as a lacking one does.
constexpr F kValid = KZCfgFlags::Valid | KZCfgFlags::WellFormed | KZCfgFlags::ModeSuits;
constexpr F kModeOnly = KZCfgFlags::ModeSuits;  // not well formed

struct NameCase {
    const char* name;
    KZDeviceType type;
    F flags;
    const char* path;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << testing::PrintToString(c.name); }

class DeviceNames : public testing::TestWithParam<NameCase> {};

TEST_P(DeviceNames, AreClassified) {
    const NameCase& c = GetParam();
    KZPortCfg cfg;
    // The mode is left at its default, 2, and the flags in the table hold for that mode only.
    cfg.setName(c.name);
    EXPECT_EQ(cfg.getType(), c.type);
    EXPECT_EQ(cfg.getFlags(), c.flags);
    EXPECT_EQ(cfg.getPath(), c.path);
}

// Serial numbers run from 1 to 256: com256 is accepted, com0 and com257 are not. Paths come out in
// lower case. The leading ps or pc is dropped only when the rest is a pipe name: "pc\pipe\x" gives
// "\pipe\x", while the rejected "ps\pipe\" keeps its prefix. Socket names keep theirs as well.
INSTANTIATE_TEST_SUITE_P(
    Forms, DeviceNames,
    testing::Values(
        NameCase{"COM3", KZDeviceType::Serial, kValid, "com3"},
        NameCase{"com3x", KZDeviceType::Serial, kValid, "com3x"},  // only the leading digits count
        NameCase{"com 7", KZDeviceType::Serial, kValid, "com 7"},  // read like atol
        NameCase{"com256", KZDeviceType::Serial, kValid, "com256"},
        NameCase{"com0", KZDeviceType::None, kModeOnly, "com0"},
        NameCase{"com257", KZDeviceType::None, kModeOnly, "com257"},
        NameCase{"comx", KZDeviceType::None, kModeOnly, "comx"},
        NameCase{"lpt1", KZDeviceType::Printer, KZCfgFlags::WellFormed, "lpt1"},  // mode 2 does not suit it
        NameCase{"ps\\pipe\\data", KZDeviceType::PipeServerLocal, kValid, "\\pipe\\data"},
        NameCase{"ps\\pipe\\", KZDeviceType::None, kModeOnly, "ps\\pipe\\"},  // and no remote form is tried
        NameCase{"ps\\\\.\\pipe\\", KZDeviceType::None, kModeOnly, "ps\\\\.\\pipe\\"},
        NameCase{"PC\\\\.\\PIPE\\Abc", KZDeviceType::PipeClientLocal, kValid, "\\\\.\\pipe\\abc"},
        NameCase{"pc\\pipe\\x", KZDeviceType::PipeClientLocal, kValid, "\\pipe\\x"},
        NameCase{"ps\\\\host\\pipe\\x", KZDeviceType::PipeServerRemote, kValid, "\\\\host\\pipe\\x"},
        NameCase{"pc\\\\host\\pipe\\abc", KZDeviceType::PipeClientRemote, kValid, "\\\\host\\pipe\\abc"},
        NameCase{"pc\\\\host\\abc", KZDeviceType::None, kModeOnly, "pc\\\\host\\abc"},
        NameCase{"pc\\\\host\\pipe\\", KZDeviceType::None, kModeOnly, "pc\\\\host\\pipe\\"},
        NameCase{"sc", KZDeviceType::None, kModeOnly, "sc"},
        NameCase{"ss", KZDeviceType::None, kModeOnly, "ss"},
        NameCase{"sc127.0.0.1[6000]", KZDeviceType::SocketClient, kValid, "sc127.0.0.1[6000]"},
        NameCase{"ss[6000]", KZDeviceType::SocketServer, kValid, "ss[6000]"},
        NameCase{"scx", KZDeviceType::SocketClient, kValid, "scx"},  // the wrapper reads address and port
        NameCase{"tapi", KZDeviceType::Telephony, kValid, "tapi"},
        NameCase{"TAPI Modem 2", KZDeviceType::Telephony, kValid, "tapi modem 2"},
        NameCase{"", KZDeviceType::None, kNoDevice | KZCfgFlags::ModeSuits, ""},
        NameCase{"printer", KZDeviceType::None, kModeOnly, "printer"}));

TEST(KZPortCfg, DefaultIsTheNoDeviceConfiguration) {
    KZPortCfg cfg;
    // The same flags as after setName(""), as the table's empty name shows.
    EXPECT_EQ(cfg.getFlags(), KZCfgFlags::NoDevice | KZCfgFlags::ModeSuits);
    EXPECT_EQ(cfg.getType(), KZDeviceType::None);
    EXPECT_EQ(cfg.getMode(), 2);
    EXPECT_EQ(cfg.rxTimeout, 10000);
    EXPECT_EQ(cfg.txTimeout, 10000);
    EXPECT_EQ(cfg.dcb.BaudRate, 9600u);
    EXPECT_EQ(cfg.dcb.ByteSize, 8);
    EXPECT_TRUE(cfg.dcb.fBinary);
    EXPECT_EQ(cfg.dcb.XonLim, 0x700);
    EXPECT_EQ(cfg.dcb.XoffLim, 0x100);
    EXPECT_EQ(cfg.dcb.XonChar, 0x11);
    EXPECT_EQ(cfg.dcb.XoffChar, 0x13);
}

TEST(KZPortCfg, ModeDecidesValidityWithTheKind) {
    KZPortCfg printer;
    printer.setName("lpt1");
    // The flags follow a mode set after the name: lpt1 lacks ModeSuits in mode 2 and becomes valid
    // in mode 1.
    printer.setMode(1);
    EXPECT_TRUE(printer.getFlags() & KZCfgFlags::Valid);
    KZPortCfg serial;
    serial.setName("com1");
    serial.setMode(1);
    EXPECT_FALSE(serial.getFlags() & KZCfgFlags::Valid);
    // Validity lost through a mode comes back with a fitting one, so the flags are worked out anew
    // and not just cleared.
    serial.setMode(0);
    EXPECT_TRUE(serial.getFlags() & KZCfgFlags::Valid);
}

TEST(KZCallParams, SizeWordIsAlwaysTheBlockSize) {
    EXPECT_EQ(KZCallParams().size(), 112u);
    EXPECT_EQ(KZCallParams().sizeWord(), 112u);
    KZCallParams allocated(200);
    EXPECT_EQ(allocated.size(), 200u);
    EXPECT_EQ(allocated.sizeWord(), 200u);
    // Sizes outside the range are adjusted, not refused: 10 is raised to 112, and 1048576 is cut
    // to kMaxSize.
    EXPECT_EQ(KZCallParams(10).size(), 112u);
    EXPECT_EQ(KZCallParams(1 << 20).size(), KZCallParams::kMaxSize);
}

TEST(KZCallParams, CopiesStayInsideTheBlockGiven) {
    struct Case {
        uint32_t sizeWord;
        size_t given;
        size_t copied;
    };
    // The copy takes the smallest of the claimed size, the bytes given and 65536, but at least
    // 112. A claim of 100000 with 300 bytes given copies 300; a claim of 0 copies 112.
    for (Case c : {Case{0, 112, 112}, Case{150, 150, 150}, Case{100000, 300, 300}, Case{100000, 70000, 65536}}) {
        std::vector<uint8_t> block(c.given, 0xAB);
        // The size word is stored lowest byte first: 150 becomes 0x96, 0, 0, 0.
        for (size_t i = 0; i < 4; ++i)
            block[i] = static_cast<uint8_t>(c.sizeWord >> (8 * i));
        KZCallParams copy = KZCallParams::copyOf(block);
        EXPECT_EQ(copy.size(), c.copied) << c.sizeWord << " " << c.given;
        // The copy's word is rewritten to its real size, so the false claim does not travel on.
        EXPECT_EQ(copy.sizeWord(), c.copied);
        EXPECT_EQ(copy.data()[c.copied - 1], 0xAB);
    }
}

TEST(KZPortCfg, ACopyOwnsItsCallParameters) {
    KZPortCfg original;
    original.allocCallParams(120);
    // Byte 115 lies beyond the default 112 bytes, so the copy must take over the allocated size as
    // well as the content.
    original.getCallParams().data()[115] = 'x';
    KZPortCfg copy = original;
    original.getCallParams().data()[115] = 'y';
    EXPECT_EQ(copy.getCallParams().size(), 120u);
    EXPECT_EQ(copy.getCallParams().data()[115], 'x');
}

TEST(KZErrors, CatalogueEntries) {
    EXPECT_EQ(kzError(KZErr::Timeout), QuandleError("kz", 1, "timeout"));
    EXPECT_EQ(kzError(KZErr::Timeout).text(), "timeout");
    EXPECT_EQ(kzError(KZErr::NotWorking).text(), "not working");
    EXPECT_EQ(kzError(KZErr::PortClosed).text(), "port closed error");
    EXPECT_EQ(kzError(KZErr::PortNotOpen).text(), "port is not open");
    // Equality goes by source and code and ignores the text, which differs between these two. The
    // next line shows that the source counts: code 9 of "os" is another error.
    EXPECT_EQ(kzError(KZErr::PortClosed), kzError(KZErr::PortNotOpen));  // both code 9
    EXPECT_NE(kzError(KZErr::PortClosed), QuandleError("os", 9, ""));
    EXPECT_FALSE(kzError(KZErr::NoError).failed());
}

}  // namespace
