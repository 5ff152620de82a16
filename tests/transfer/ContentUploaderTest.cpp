// The content listing on the real transaction server, against a station
// scripted at event level: the blocks it finds in listed order, station
// errors and failed statements told once, and the result of Start.

#include <gtest/gtest.h>

#include "comm/CommunicationServer.h"
#include "fixtures/scripted/ScriptedStation.h"
#include "lang/TamrelFileContent.h"
#include "transfer/ContentUploader.h"
#include "transfer/TransferTarget.h"

namespace {

using fixtures::ScriptedStation;
using Answer = ScriptedStation::Answer;
using Lines = std::vector<std::string>;

// The station answers the listing while the display is shown; the user
// confirms a failed listing.
class RecordingDisplay : public CContentListingDisplay {
public:
    // What the user does first, before the station is served.
    RecordingDisplay(ScriptedStation& station, std::vector<std::string>& log, std::function<void()> first)
        : m_station(station), m_log(log), m_first(std::move(first)) {}
    void SetStatement(const std::string& text) override { m_log.push_back("statement " + text); }
    void SetBlock(const std::string& text) override { m_log.push_back("block " + text); }
    void PostMessage(const std::string& text) override { m_log.push_back("message " + text); }
    void Finish(bool success) override {
        m_log.push_back(success ? "finish ok" : "finish failed");
        m_finished = true;
    }
    bool Run() override {
        if (m_first)
            m_first();
        m_station.grant();
        m_station.run();
        m_station.silence(12000);  // any time-out has come by now
        return m_finished;
    }

private:
    ScriptedStation& m_station;
    std::vector<std::string>& m_log;
    std::function<void()> m_first;
    bool m_finished = false;
};

// The demo device with a line changed.
std::string demoDeviceWith(const std::string& line, const std::string& replacement) {
    std::string device = fixtures::demoDevice();
    device.replace(device.find(line), line.size(), replacement);
    return device;
}

// The listing in two statements.
const std::string kDevice = demoDeviceWith("[UploadVariant1]\r\nStatement0=0,DIR",
                                           "[UploadVariant1]\r\nStatement0=0,DIR\r\nStatement1=0,DIR PARAM");

class ContentUploaderTest : public testing::Test {
protected:
    ContentUploaderTest()
        : lister(&station.transfer(), &fixtures::shippedParser(), nullptr,
                 [this](CContentUploader&, const std::string& name) {
                     log.push_back("station " + name);
                     return std::make_unique<RecordingDisplay>(station, log, userFirst);
                 }) {
        station.usePartner(kDevice);
        station.connect();
        station.setScript([this](const std::string& statement, int number) { return answer(statement, number); });
    }
    Answer answer(const std::string& statement, int) {
        if (statement.empty() || statement == "END")
            return {{"12> "}};
        if (statement == "DIR")
            return dirReply;
        if (statement == "DIR PARAM")
            return {{"PARAM P7 GAIN=1"}};
        return demoReply;
    }
    Lines blocks() const {
        Lines all;
        for (auto position = target.GetHeadPosition(); position;) {
            const CTamrelBlock* block = target.GetNext(position);
            all.push_back(std::to_string(block->GetBeginIndex()) + " " + block->GetBeginLineText());
        }
        return all;
    }

    ScriptedStation station;
    Lines log;
    std::function<void()> userFirst;
    Answer dirReply{{"PROGRAM 12", "SEQUENCE 3", "DATA 4"}};
    const Answer demoReply{{}};
    CContentUploader lister;
    CTamrelFileContent target;
};

TEST_F(ContentUploaderTest, TheListingBecomesBlocksInListedOrder) {
    EXPECT_TRUE(lister.Start(&target));
    EXPECT_EQ(station.statements(), (Lines{"", "END", "DIR", "DIR PARAM"}));
    // The running count of lines numbers them across both statements. Each
    // reply ends in the lone ETX's empty line: the data area takes it, after
    // the parameters it begins a block without definition.
    EXPECT_EQ(blocks(), (Lines{"1 PROGRAM 12", "2 SEQUENCE 3", "3 DATA 4", "5 PARAM P7 GAIN=1", "6 "}));
    EXPECT_EQ(lister.GetLines(), 6);
    EXPECT_EQ(log, (Lines{"station Demo Controller", "statement DIR", "block PROGRAM 12", "block SEQUENCE 3",
                          "block DATA 4", "block DATA 4", "statement DIR PARAM", "block PARAM P7 GAIN=1",
                          "finish ok"}));
    EXPECT_FALSE(lister.IsRegistered());
    EXPECT_EQ(station.server().GetPortOwner(), nullptr);
}

TEST_F(ContentUploaderTest, AStationErrorIsToldOnceAndTheListingGoesOnButFails) {
    dirReply = {{"ERROR 20 UNKNOWN STATEMENT", "PROGRAM 12"}};
    EXPECT_FALSE(lister.Start(&target));
    EXPECT_EQ(station.statements(), (Lines{"", "END", "DIR", "DIR PARAM"}));
    const Lines messages = [this] {
        Lines only;
        for (const std::string& entry : log)
            if (entry.rfind("message ", 0) == 0)
                only.push_back(entry);
        return only;
    }();
    EXPECT_EQ(messages, Lines{"message Could not upload the content of the communication partner successfully!\n"
                              "The following error occured :\n\nERROR 20 UNKNOWN STATEMENT\n\n"
                              "The current command will terminate!"});
    EXPECT_EQ(log.back(), "finish failed");
    // Every listed line is in the target, the error reply too.
    EXPECT_EQ(lister.GetLines(), 5);
    EXPECT_EQ(blocks(), (Lines{"2 PROGRAM 12", "4 PARAM P7 GAIN=1", "5 "}));
}

TEST_F(ContentUploaderTest, AResultTimeoutAbortsTheListingWithTheStopReport) {
    dirReply = Answer{{}, true};
    EXPECT_FALSE(lister.Start(&target));
    EXPECT_EQ(station.statements(), (Lines{"", "END", "DIR", "STOP"}));
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& entry) { return entry.find("Result timeout") != std::string::npos; }),
              1);
    EXPECT_EQ(log.back(), "finish failed");
    EXPECT_FALSE(lister.IsRegistered());
}

TEST_F(ContentUploaderTest, CancelBeforeThePortWasGrantedFinishesTheListing) {
    userFirst = [this] { EXPECT_TRUE(lister.RequestAbort()); };
    EXPECT_FALSE(lister.Start(&target));
    EXPECT_TRUE(station.statements().empty());
    EXPECT_EQ(log, (Lines{"station Demo Controller", "finish failed"}));
    EXPECT_FALSE(lister.IsRegistered());
}

TEST_F(ContentUploaderTest, StartIsRefusedWithoutWhatTheListingNeeds) {
    target.AddBlock(new CTamrelBlock);
    EXPECT_FALSE(lister.Start(nullptr));
    station.usePartner(demoDeviceWith("UploadVariant1=1", "UploadVariant1=0"));
    EXPECT_FALSE(lister.Start(&target));  // no variant of kind 1 left
    EXPECT_EQ(target.GetCount(), 0);      // emptied all the same
    station.server().SetCurrentPartner(nullptr);
    EXPECT_FALSE(lister.Start(&target));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(station.statements().empty());
}

}  // namespace
