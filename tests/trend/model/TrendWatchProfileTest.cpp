// The profile file byte for byte, and what a load refuses.

#include <gtest/gtest.h>

#include <string>

#include "Bytes.h"
#include "trend/model/TrendWatchProfile.h"

namespace {

const std::string kHeader = bytes::hex("37373737 9A999999 9999F13F 01000000 00");

std::string profileWith(int32_t count, const std::string& records) { return kHeader + bytes::le32(count) + records; }

// One Trend/Watch curve record: the curve fields, then the interval.
std::string record(const std::string& name, uint32_t colour = 0x00FFFF00, int32_t interval = 10,
                   int32_t reserved = 0) {
    return bytes::le32(0) + bytes::le32(colour) + bytes::shortString(name) + bytes::shortString(name + " desc") +
           bytes::shortString("bar") + bytes::le32(0) + bytes::le32(reserved) + bytes::le32(reserved) +
           bytes::le32(reserved) + bytes::le32(2) + bytes::le32(static_cast<uint32_t>(interval));
}

TEST(TrendWatchProfileTest, EmptyAndOneCurveProfilesByteForByte) {
    EXPECT_EQ(twp::Write({}), profileWith(0, ""));
    EXPECT_EQ(twp::Write({}).size(), twp::kHeaderSize);

    twp::Curves curves;
    curves.push_back(std::make_unique<CTrendWatchCurve>("TI101", "TI101 desc", "bar", CCurve::LeftAxis, 30));
    curves.back()->SetColor(0x00FFFF00);
    EXPECT_EQ(twp::Write(curves), profileWith(1, record("TI101", 0x00FFFF00, 30)));
    EXPECT_EQ(bytes::hex("00000000 00FFFF00 05 5449313031"), record("TI101").substr(0, 14));
}

TEST(TrendWatchProfileTest, LoadsAndWritesBackEveryField) {
    const std::string file =
        profileWith(3, record("A", 0x000000FF, 5, 7) + record("B", 0x00800080, 3600, -1) + record("C"));
    twp::Profile profile;
    ASSERT_EQ(twp::Read(file, profile), twp::ReadResult::Loaded);
    ASSERT_EQ(profile.curves.size(), 3u);
    EXPECT_EQ(profile.curves[1]->GetName(), "B");
    EXPECT_EQ(profile.curves[1]->GetColor(), 0x00800080u);
    EXPECT_EQ(profile.curves[1]->GetInterval(), 3600);
    EXPECT_EQ(profile.curves[1]->GetValueCount(), 0);
    EXPECT_EQ(twp::Write(profile.curves), file);
}

TEST(TrendWatchProfileTest, TwelveCurvesAllLoad) {
    std::string records;
    for (int i = 0; i < 12; ++i)
        records += record("V" + std::to_string(i));
    twp::Profile profile;
    ASSERT_EQ(twp::Read(profileWith(12, records), profile), twp::ReadResult::Loaded);
    EXPECT_EQ(profile.curves.size(), 12u);
}

TEST(TrendWatchProfileTest, ForeignNewerAndDamagedFilesAreRefused) {
    const std::string one = record("A");
    const struct {
        const char* what;
        std::string file;
        twp::ReadResult result;
    } cases[] = {
        {"version 1.0", bytes::le32(twp::kMagic) + bytes::le64(1.0) + kHeader.substr(12) + bytes::le32(1) + one,
         twp::ReadResult::Loaded},
        {"wrong magic", bytes::le32(0x37373738) + kHeader.substr(4) + bytes::le32(0), twp::ReadResult::NotAProfile},
        {"text file", "[Device]\r\nCategory=3\r\n", twp::ReadResult::NotAProfile},
        {"version 1.2", bytes::le32(twp::kMagic) + bytes::le64(1.2) + kHeader.substr(12) + bytes::le32(0),
         twp::ReadResult::NewerVersion},
        {"empty file", "", twp::ReadResult::Damaged},
        {"header only", kHeader, twp::ReadResult::Damaged},
        {"one record missing", profileWith(2, one), twp::ReadResult::Damaged},
        {"record cut short", profileWith(1, one.substr(0, one.size() - 1)), twp::ReadResult::Damaged},
        {"count larger than the file", profileWith(0x7FFFFFFF, one), twp::ReadResult::Damaged},
        {"negative count", profileWith(-1, one), twp::ReadResult::Damaged},
        {"huge name",
         profileWith(1, bytes::le32(0) + bytes::le32(0) + bytes::hex("FF FF FF FF FF FF 7F") + std::string(40, 'x')),
         twp::ReadResult::Damaged},
    };
    for (const auto& c : cases) {
        twp::Profile profile;
        EXPECT_EQ(twp::Read(c.file, profile), c.result) << c.what;
        if (c.result != twp::ReadResult::Loaded) {
            EXPECT_TRUE(profile.curves.empty()) << c.what;
        }
    }
}

TEST(TrendWatchProfileTest, NamesTheCurveDialogWouldRefuseAreNotLoaded) {
    const std::string names[] = {"GOOD", "", " LEAD", "TRAIL ", "A\rB", "RESET\x1B", "SIXTEEN_CHARS_XX",
                                 "FIFTEEN_CHARS_X", "\xC4nderung"};
    std::string records;
    for (const std::string& name : names)
        records += record(name);
    twp::Profile profile;
    ASSERT_EQ(twp::Read(profileWith(9, records), profile), twp::ReadResult::Loaded);
    ASSERT_EQ(profile.curves.size(), 3u);
    EXPECT_EQ(profile.curves[0]->GetName(), "GOOD");
    EXPECT_EQ(profile.curves[1]->GetName(), "FIFTEEN_CHARS_X");
    EXPECT_EQ(profile.curves[2]->GetName(), "\xC4nderung");
    EXPECT_EQ(profile.rejectedNames,
              (std::vector<std::string>{"", " LEAD", "TRAIL ", "A\rB", "RESET\x1B", "SIXTEEN_CHARS_XX"}));
}

}  // namespace
