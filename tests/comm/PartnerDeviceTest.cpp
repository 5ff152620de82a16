/*
 * Runs CPartnerDevice against small INI texts in a temporary folder and compares what its getters
 * return. Tests that need a loaded file go through the fixture helper, which writes the text, then
 * constructs and loads the device; the brace and matching tests feed the parsers directly on an
 * object without a file. Another test binds a settings object to a section and reads the saved
 * file back with ini::File. The last suite loads device files from the source tree, so editing
 * those files can make it fail.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "comm/PartnerDevice.h"
#include "comm/SerialPortSettings.h"
#include "fixtures/TempDir.h"
#include "platform/ini/IniFile.h"

namespace {

using Texts = std::vector<std::string>;

class PartnerDeviceTest : public testing::Test {
protected:
    // The file is written before the object is built and loaded. The load is checked with
    // EXPECT_TRUE because the ASSERT macros return without a value, which a function returning a
    // pointer can't do.
    std::unique_ptr<CPartnerDevice> device(const std::string& text, const std::string& name = "demo.dev") {
        dir.write(name, text);
        auto d = std::make_unique<CPartnerDevice>(dir.path(), name);
        EXPECT_TRUE(d->LoadAll());
        return d;
    }

    fixtures::TempDir dir;
};

TEST_F(PartnerDeviceTest, ReadsItsOwnData) {
    // PreDownload has no Statement1, so Statement2 is not reached; PostDownload has an empty
    // Statement1, which ends its list in the same way.
    auto d = device(
        "[Device]\r\nCategory=3\r\nID=7\r\nName=Demo Controller\r\n"
        "[Identification]\r\nIDResponse={ ?1;2c }\r\nIDSequence={?61;1c} { XYZ 1}\r\n"
        "[PreDownload]\r\nStatement0=PROG ON\r\nStatement2=NEVER\r\n"
        "[PostDownload]\r\nStatement0=PROG OFF\r\nStatement1=\r\nStatement2=NEVER\r\n");
    EXPECT_EQ(d->GetCategory(), 3);
    EXPECT_EQ(d->GetID(), 7);
    EXPECT_EQ(d->GetName(), "Demo Controller");
    EXPECT_EQ(d->GetIDResponse(), "?1;2c ") << "leading blank off, trailing kept";
    EXPECT_EQ(d->GetIDSequence(), (Texts{"?61;1c", "XYZ 1"}));
    EXPECT_EQ(d->GetPreDownloadStatements(), Texts{"PROG ON"}) << "numbering stops at the first gap";
    EXPECT_EQ(d->GetPostDownloadStatements(), Texts{"PROG OFF"}) << "and at the first empty value";
}

TEST_F(PartnerDeviceTest, BraceGroups) {
    // An unclosed last group is dropped, so {ABC}{DEF yields only ABC, while {} still counts as
    // one group with an empty text.
    const std::pair<const char*, Texts> sequences[] = {
        {"{ABC} {XYZ 1}", {"ABC", "XYZ 1"}}, {"{ABC}{", {"ABC"}}, {"{ABC}{DEF", {"ABC"}},
        {"  { A }  ", {"A "}},               {"no braces", {}},   {"{}", {""}},
    };
    for (const auto& [value, expected] : sequences) {
        CPartnerDevice d;
        d.ParseIDSequence(value);
        EXPECT_EQ(d.GetIDSequence(), expected) << value;
    }
    CPartnerDevice d;
    EXPECT_EQ(d.ParseIDResponse("no brace"), 0);
    EXPECT_EQ(d.ParseIDResponse("x{"), 0);
    EXPECT_EQ(d.GetIDResponse(), "");
    // Unlike an unclosed group in the sequence, an unclosed response is kept. The result is the
    // length stored, 3 for ?6c, and 0 when nothing follows the brace.
    EXPECT_EQ(d.ParseIDResponse("{?6c"), 3) << "to the end without a closing brace";
    EXPECT_EQ(d.GetIDResponse(), "?6c");
}

TEST_F(PartnerDeviceTest, MatchesAnIdentificationTextAnywhereInTheReply) {
    CPartnerDevice d;
    EXPECT_FALSE(d.MatchesIDSequence("anything")) << "an empty list never matches";
    // The first group is empty, and a plain substring search would find an empty text in any
    // reply. The two refusals below hold only if such a group doesn't count as a match.
    d.ParseIDSequence("{}{AB}{CD}");
    EXPECT_TRUE(d.MatchesIDSequence("xxCDyy"));
    EXPECT_FALSE(d.MatchesIDSequence("xxcdyy")) << "exact case";
    EXPECT_FALSE(d.MatchesIDSequence(""));
}

TEST_F(PartnerDeviceTest, StatementsAreReadAtEveryRequest) {
    auto d = device("[Statements]\r\nFreeMemory=SHOW FREE\r\nAbortCommand=^C\r\n");
    EXPECT_EQ(d->GetFreeMemoryStatement(), "SHOW FREE");
    // The two characters ^C in the file come back as the single control byte 3.
    EXPECT_EQ(d->GetAbortCommandStatement(), "\x03");
    EXPECT_EQ(d->GetExitBlockStatement(), "");
    // The file is replaced without another LoadAll, so the new values can only come from a fresh
    // read.
    dir.write("demo.dev", "[Statements]\r\nFreeMemory=MEM\r\nExitBlock=END\r\nStopReport=STOP\r\n");
    EXPECT_EQ(d->GetFreeMemoryStatement(), "MEM");
    EXPECT_EQ(d->GetExitBlockStatement(), "END");
    EXPECT_EQ(d->GetStopReportStatement(), "STOP");
}

TEST_F(PartnerDeviceTest, MissingFileGivesAnEmptyDevice) {
    CPartnerDevice d(dir.path(), "absent.dev");
    EXPECT_TRUE(d.LoadAll());
    EXPECT_EQ(d.GetCategory(), 0);
    EXPECT_EQ(d.GetName(), "");
    EXPECT_TRUE(d.GetPreDownloadStatements().empty());
}

TEST_F(PartnerDeviceTest, BoundSectionsNeverAddKeysToTheFile) {
    auto d = device("[Device]\r\nName=X\r\n[CommPort]\r\nBaudrate=300\r\n");
    CCommPortSettings settings;
    auto* section = new CConfigSection(d.get(), "CommPort", &settings);
    ASSERT_TRUE(d->Add(section));
    ASSERT_TRUE(section->Load());
    EXPECT_EQ(settings.GetBaudrate(), 300);
    settings.SetBaudrate(600);
    ASSERT_TRUE(section->Save());
    ini::File file(dir.file("demo.dev"));
    // Saving updates the key that was already there, 300 to 600, and leaves out the other settings
    // that the object holds.
    EXPECT_EQ(file.keyNames("CommPort"), Texts{"Baudrate"});
    EXPECT_EQ(file.read("CommPort", "Baudrate"), "600");
    EXPECT_TRUE(d->SaveAll());
    EXPECT_TRUE(d->ApplyAll());
}

TEST_F(PartnerDeviceTest, DeviceFilesAreFoundInAnyCaseAndSortedByName) {
    for (const char* name : {"b.dev", "A.DEV", "c.Dev", "x.txt", "devices.ini", "z.dev.bak"})
        dir.write(name, "");
    // A folder whose name ends in .dev must not be listed as a device file.
    std::filesystem::create_directory(dir.file("d.dev"));
    EXPECT_EQ(FindPartnerDeviceFiles(dir.path()), (Texts{"A.DEV", "b.dev", "c.Dev"}));
    EXPECT_TRUE(FindPartnerDeviceFiles(dir.file("missing/")).empty());
}

TEST(ShippedDevices, DemoDeviceAndItsAnnotatedSampleDescribeTheSimulator) {
    const std::pair<const char*, const char*> shipped[] = {{"src/app/data/", "Demo.dev"},
                                                           {"src/app/data/samples/", "demo.dev"}};
    for (const auto& [folder, file] : shipped) {
        CPartnerDevice d(fixtures::sourcePath(folder), file);
        // A failed load ends the whole test, so the second folder is then not examined.
        ASSERT_TRUE(d.LoadAll());
        SCOPED_TRACE(folder);
        EXPECT_EQ(d.GetCategory(), 3);
        EXPECT_EQ(d.GetName(), "Demo Controller");
        EXPECT_TRUE(d.MatchesIDSequence("\x1B[?61;1c")) << "the simulator's answer";
        EXPECT_EQ(d.GetPreDownloadStatements(), Texts{"PROG ON"});
        EXPECT_EQ(d.GetPostDownloadStatements(), Texts{"PROG OFF"});
        EXPECT_EQ(d.GetFreeMemoryStatement(), "SHOW FREE");
        EXPECT_EQ(d.GetExitBlockStatement(), "END");
        EXPECT_EQ(d.GetStopReportStatement(), "STOP");
        EXPECT_EQ(d.GetAbortCommandStatement(), "\x03");
        EXPECT_EQ(d.ReadString("Identification", "ScanBaudrate", "?"), "0");
    }
}

}  // namespace
