// The uploader on the real transaction server, against a station scripted at
// event level: the statements it sends, the lines it appends (program text,
// comments with their header), station errors, aborts from every state, the
// error limit, and what the document and the progress display are told.

#include <gtest/gtest.h>

#include "comm/CommunicationServer.h"
#include "comm/PartnerDevice.h"
#include "fixtures/TempDir.h"
#include "fixtures/scripted/LinesDocument.h"
#include "fixtures/scripted/ScriptedStation.h"
#include "lang/TamrelFileContent.h"
#include "platform/ini/AppProfile.h"
#include "platform/os/UserName.h"
#include "transfer/TamrelUploader.h"
#include "transfer/UploadVariants.h"

namespace {

using fixtures::ScriptedStation;
using fixtures::shippedParser;
using Answer = ScriptedStation::Answer;
using Lines = std::vector<std::string>;

const std::string kPrompt = "12> ";
const Lines kProgram12 = {"PROGRAM 12", "10 LOAD X1", "END"};

// A prompt for empty lines and END; LIST answers with a program, STOP and
// anything else with nothing.
Answer demoStation(const std::string& statement, int) {
    if (statement.empty() || statement == "END")
        return {{kPrompt}};
    if (statement.rfind("LIST", 0) == 0)
        return {kProgram12};
    return {{}};
}

// One upload on a station of its own, for the tables.
struct Rig {
    explicit Rig(const std::string& device = fixtures::demoDevice())
        : doc(shippedParser(), {}), uploader(&station.transfer(), &shippedParser(), nullptr, &doc) {
        partner = station.usePartner(device);
        station.connect();
        station.setScript(demoStation);
    }
    void add(const std::string& statement, bool asComment = false) {
        statements.Add(std::make_unique<CUploadStatement>(0, statement, asComment ? 1 : 0));
    }
    bool run() {
        if (!uploader.Start(&statements))
            return false;
        station.grant();
        station.run();
        return true;
    }
    // "<description>|<block name>|<line index>"
    Lines rows() const { return doc.rows(); }

    ScriptedStation station;
    fixtures::LinesDocument doc;
    CTamrelUploader uploader;
    CUploadStatements statements;
    CPartnerDevice* partner = nullptr;
};

class UploaderTest : public testing::Test, public Rig {
protected:
    ~UploaderTest() override { CTamrelUploader::SaveErrorLimit(profile(), CTamrelUploader::kDefaultErrorLimit); }
    ini::AppProfile& profile() {
        static ini::AppProfile scratch(dir.file("Quillmar.ini"));
        return scratch;
    }
    fixtures::TempDir dir;
};

TEST_F(UploaderTest, RepliesBecomeProgramTextParsedAsTheyArrive) {
    add("LIST PROGRAM 12");
    add("LIST SEQUENCE 3");
    ASSERT_TRUE(run());
    EXPECT_EQ(station.statements(), (Lines{"", "END", "LIST PROGRAM 12", "LIST SEQUENCE 3"}));
    // The lone ETX after the last line of each reply gives one empty line more.
    EXPECT_EQ(doc.lines(), (Lines{"PROGRAM 12", "10 LOAD X1", "END", "", "PROGRAM 12", "10 LOAD X1", "END", ""}));
    // The empty line continues the program as one of its end lines.
    EXPECT_EQ(doc.GetFileContent().GetCount(), 2);
    EXPECT_EQ(doc.GetFileContent().FindBlockAt(7)->GetBeginIndex(), 4);
    EXPECT_EQ(doc.blocksAdded, 2);
    EXPECT_EQ(uploader.GetLinesUploaded(), 8);
    EXPECT_EQ(doc.uploadsFinished, 1);
    EXPECT_TRUE(doc.rows().empty());
    EXPECT_FALSE(uploader.IsRegistered());
    EXPECT_EQ(uploader.GetState(), UploadState::Idle);
    EXPECT_EQ(station.server().GetPortOwner(), nullptr);

    const fixtures::RecordingUploadProgress& progress = doc.uploadProgress;
    EXPECT_EQ(progress.statements, (Lines{"LIST PROGRAM 12", "LIST SEQUENCE 3"}));
    EXPECT_EQ(progress.lines, 8);
    EXPECT_EQ(progress.errors, std::vector<int>{0});
    EXPECT_EQ(progress.blocks.front(), "PROGRAM 12");
    EXPECT_EQ(progress.summaries, 1);
}

TEST_F(UploaderTest, TwoCommentStatementsShareOneHeader) {
    add("LIST PROGRAM 12", true);
    add("list  x ", true);
    station.setScript([](const std::string& statement, int number) {
        if (statement == "list  x")
            return Answer{{"ERROR 21 BLOCK NOT FOUND", "second line"}};
        return demoStation(statement, number);
    });
    ASSERT_TRUE(run());
    const std::string user = os::userName();
    EXPECT_EQ(doc.lines(), (Lines{"; UPLOAD-INFO", "; STATION=Demo Controller", "; USER=" + (user.empty() ? "???" : user),
                                  "", ";> LIST PROGRAM 12", ";< PROGRAM 12", ";< 10 LOAD X1", ";< END", ";< ",
                                  // the text as stored; the station got it trimmed
                                  "", ";> list  x ", ";< second line", ";< "}));
    EXPECT_EQ(station.statements().back(), "list  x");
    // The station error of the first reply line is an error, not a line.
    EXPECT_EQ(doc.rows(), Lines{"ERROR 21 BLOCK NOT FOUND||1"});
    EXPECT_EQ(doc.errors.GetErrors().front()->GetKind(), TransferErrorKind::Upload);
    EXPECT_EQ(doc.uploadProgress.errors, (std::vector<int>{0, 1}));
}

TEST_F(UploaderTest, AnErrorContextNamesTheLastBlockAndTheStatement) {
    add("LIST PROGRAM 12");
    add("LIST X");
    station.setScript([](const std::string& statement, int number) {
        if (statement == "LIST X")
            return Answer{{"ERROR 21 BLOCK NOT FOUND"}};
        return demoStation(statement, number);
    });
    ASSERT_TRUE(run());
    ASSERT_EQ(doc.errors.GetCount(), 1);
    const CTamrelContext& context = doc.errors.GetErrors().front()->GetContext();
    EXPECT_EQ(context.GetBlock().GetName(), "12");
    EXPECT_EQ(context.GetBlock().GetBeginIndex(), 0);
    EXPECT_EQ(context.GetLine().GetText(), "LIST X");
    EXPECT_EQ(doc.lines().size(), 5u);  // only the ETX's empty line of the second reply
}

TEST_F(UploaderTest, ABlankStatementGoesOutAsABareCarriageReturn) {
    add("   ");
    ASSERT_TRUE(run());
    EXPECT_EQ(station.statements(), (Lines{"", "END", ""}));
    EXPECT_EQ(doc.lines(), (Lines{kPrompt, ""}));
}

TEST_F(UploaderTest, StartIsRefusedWithoutStatementsOrPartnerOrTwice) {
    EXPECT_FALSE(uploader.Start(nullptr));
    EXPECT_FALSE(uploader.Start(&statements));  // empty
    add("LIST ALL");
    station.server().SetCurrentPartner(nullptr);
    EXPECT_FALSE(uploader.Start(&statements));
    station.server().SetCurrentPartner(partner);
    EXPECT_TRUE(uploader.Start(&statements));
    EXPECT_FALSE(uploader.Start(&statements));
    EXPECT_EQ(doc.uploadProgress.discarded, 0);
}

TEST_F(UploaderTest, TransferModeNotEnteredSendsNoStatement) {
    add("LIST ALL");
    station.setScript([](const std::string&, int) { return Answer{{"?"}}; });
    ASSERT_TRUE(run());
    EXPECT_EQ(station.statements(), (Lines{"", "", ""}));
    EXPECT_EQ(doc.messages, Lines{"Could not set the communication partner in correct transfer mode!\n\n"
                                  "Please set it manually and try again."});
    EXPECT_TRUE(doc.lines().empty());
    EXPECT_EQ(doc.uploadsFinished, 1);
}

// Where an upload goes after Cancel, a disconnection or the error limit, and
// whether the partner's StopReport statement ends what the station sent.
TEST(UploadAbortTest, AbortTable) {
    enum Cause { Cancel, Disconnect, Limit };
    const std::string withoutStop = [] {
        std::string device = fixtures::demoDevice();
        device.replace(device.find("StopReport=STOP"), 15, "StopReport=");
        return device;
    }();
    const struct {
        const char* name;
        Cause cause;
        int at;     // the number of the statement during which it happens
        int again;  // and once more during this one
        bool stopReport;
        Lines sent;
        Lines rows;
    } cases[] = {
        {"cancel in transfer mode", Cancel, 1, 0, true, {""}, {"Aborted||0"}},
        {"cancel in transfer mode, at END", Cancel, 2, 0, true, {"", "END"}, {"Aborted||1"}},
        {"cancel during the statements", Cancel, 3, 0, true, {"", "END", "LIST 1", "STOP"}, {"Aborted||0"}},
        {"cancel during the statements, no StopReport", Cancel, 3, 0, false, {"", "END", "LIST 1"},
         {"Aborted||0"}},
        {"cancel during the second statement", Cancel, 4, 0, true, {"", "END", "LIST 1", "LIST 2", "STOP"},
         {"Aborted|12|1"}},
        {"cancel again during the StopReport", Cancel, 3, 4, true, {"", "END", "LIST 1", "STOP"},
         {"Aborted||0", "Aborted||0"}},
        {"disconnection during the statements", Disconnect, 3, 0, true, {"", "END", "LIST 1"},
         {"Aborted||0", "Send error||0"}},
        {"limit 1 at a station error", Limit, 3, 0, true, {"", "END", "LIST 1", "STOP"},
         {"ERROR 9 LIST 1||0", "Aborted||0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempDir dir;
        ini::AppProfile profile(dir.file("Quillmar.ini"));
        CTamrelUploader::SaveErrorLimit(profile, c.cause == Limit ? 1 : CTamrelUploader::kDefaultErrorLimit);
        Rig rig(c.stopReport ? fixtures::demoDevice() : withoutStop);
        rig.add("LIST 1");
        rig.add("LIST 2");
        rig.station.setScript([&](const std::string& statement, int number) {
            if (number != c.at && number != c.again)
                return demoStation(statement, number);
            switch (c.cause) {
            case Cancel: rig.uploader.RequestAbort(); break;
            case Disconnect: rig.station.comm().status(1); break;
            case Limit: return Answer{{"ERROR 9 " + statement}};
            }
            return Answer{{}, true};
        });
        ASSERT_TRUE(rig.run());
        EXPECT_EQ(rig.station.statements(), c.sent);
        EXPECT_EQ(rig.rows(), c.rows);
        EXPECT_EQ(rig.doc.lines().size(), c.at == 4 ? 4u : 0u);  // the first reply only
        EXPECT_EQ(rig.doc.uploadsFinished, 1);
        EXPECT_EQ(rig.doc.uploadProgress.summaries, 1);
        EXPECT_FALSE(rig.uploader.IsRegistered());
        EXPECT_FALSE(rig.uploader.RequestAbort());
        CTamrelUploader::SaveErrorLimit(profile, CTamrelUploader::kDefaultErrorLimit);
    }
}

// The user's Cancel comes while the statement's carriage return is still
// going out: the StopReport waits for it rather than being refused.
TEST_F(UploaderTest, CancelWhileTheCarriageReturnGoesOutStillSendsTheStopReport) {
    add("LIST 1");
    station.setOnCarriageReturn([this](int number) {
        if (number == 3) {
            EXPECT_TRUE(uploader.RequestAbort());
        }
    });
    ASSERT_TRUE(run());
    EXPECT_EQ(station.statements(), (Lines{"", "END", "LIST 1", "STOP"}));
    EXPECT_EQ(doc.rows(), Lines{"Aborted||0"});
    EXPECT_TRUE(doc.lines().empty());
    EXPECT_EQ(doc.uploadsFinished, 1);
}

TEST_F(UploaderTest, CancelBeforeThePortWasGrantedEndsTheUpload) {
    add("LIST ALL");
    ASSERT_TRUE(uploader.Start(&statements));
    EXPECT_TRUE(uploader.RequestAbort());
    station.run();
    EXPECT_TRUE(station.statements().empty());
    EXPECT_EQ(doc.rows(), Lines{"Aborted||-1"});
    EXPECT_EQ(doc.uploadsFinished, 1);
    station.grant();
    EXPECT_EQ(station.server().GetPortOwner(), nullptr);
}

// The limit counts station errors and failed statements alike; the failed
// statement that reaches it is not followed by the next one.
TEST_F(UploaderTest, TheLimitReachedByAFailedStatementAbortsWithoutWaiting) {
    CTamrelUploader::SaveErrorLimit(profile(), 2);
    add("LIST 1");
    add("LIST 2");
    add("LIST 3");
    station.setScript([](const std::string& statement, int number) {
        if (statement == "LIST 1")
            return Answer{{"ERROR 3 X"}};
        if (statement == "LIST 2")
            return Answer{{}, true};
        return demoStation(statement, number);
    });
    ASSERT_TRUE(run());
    station.silence(10000);
    EXPECT_EQ(station.statements(), (Lines{"", "END", "LIST 1", "LIST 2", "STOP"}));
    EXPECT_EQ(doc.rows(), (Lines{"ERROR 3 X||0", "Result timeout||1"}));
    EXPECT_EQ(doc.uploadsFinished, 1);
}

TEST(UploadErrorLimitTest, SectionUploadDefault20) {
    fixtures::TempDir dir;
    ini::AppProfile profile(dir.file("Quillmar.ini"));
    CTamrelUploader::LoadErrorLimit(profile);
    EXPECT_EQ(CTamrelUploader::GetErrorLimit(), 20);
    profile.WriteProfileString("Upload", "ErrorLimit", "4");
    CTamrelUploader::LoadErrorLimit(profile);
    EXPECT_EQ(CTamrelUploader::GetErrorLimit(), 4);
    CTamrelUploader::SaveErrorLimit(profile, 20);
    EXPECT_EQ(profile.GetProfileString("Upload", "ErrorLimit", ""), "20");
}

}  // namespace
