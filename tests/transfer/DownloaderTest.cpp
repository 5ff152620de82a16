// The downloader on the real transaction server, against a station scripted
// at event level: the states and their statements, skipped lines, aborts from
// every state, the error limit, free memory and what the document and the
// progress display are told.

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "fixtures/scripted/LinesDocument.h"
#include "fixtures/scripted/ScriptedStation.h"
#include "comm/CommunicationServer.h"
#include "comm/PartnerDevice.h"
#include "comm/TransactionServer.h"
#include "lang/TamrelFileContent.h"
#include "platform/ini/AppProfile.h"
#include "transfer/DownloadParts.h"
#include "transfer/TamrelDownloader.h"
#include "transfer/TransferError.h"
#include "transfer/TransferTarget.h"

namespace {

using fixtures::ScriptedStation;
using fixtures::shippedParser;
using Answer = ScriptedStation::Answer;
using Lines = std::vector<std::string>;

using fixtures::RecordingProgress;
using Document = fixtures::LinesDocument;

const Lines kProgram = {"PROGRAM 1\r", "10 LOAD X\r", "20 STORE Y\r", "END\r", "SET Q4 = 1"};
const std::string kPrompt = "12> ";

// The demo station: a prompt for empty lines and END, free memory for SHOW
// FREE, OK for the rest.
Answer demoStation(const std::string& statement, int) {
    // END gets a prompt wherever it occurs, as the statement that leaves a block in state 1 and as
    // the program's own last line. The prompt is no error reply, so the second use adds no row.
    if (statement.empty() || statement == "END")
        return {{kPrompt}};
    if (statement == "SHOW FREE")
        return {{"65536 BYTES FREE"}};
    return {{"OK"}};
}

// One download on a station of its own, for the tables.
struct Rig {
    // The parser is kept by address, so one passed in by a test has to outlive the rig.
    explicit Rig(const Lines& lines = kProgram, const CTamrelParser& parser = shippedParser(),
                 const std::string& device = fixtures::demoDevice())
        : doc(parser, lines), downloader(&station.transfer(), &parser, nullptr, &doc), parts(&doc.GetFileContent()) {
        partner = station.usePartner(device);
        station.connect();
        station.setScript(demoStation);
    }
    // Starts the parts and serves the station until nothing moves.
    bool run(const std::vector<std::pair<int, int>>& ranges, bool withPrePost = true) {
        // Ranges go in as given, invalid ones included, so that the tables can test how the walk
        // treats them.
        for (auto [first, last] : ranges)
            parts.Add(new CDownloadRange(first, last));
        // Start only registers the download. The port comes with grant(), and run() then exchanges
        // statements and replies, so a refused start returns before anything can be sent.
        if (!downloader.Start(&parts, withPrePost, true))
            return false;
        station.grant();
        station.run();
        return true;
    }

    // Declaration order counts: the downloader is built with pointers to the station's transfer
    // and to the document, so both must be constructed before it and destroyed after it.
    ScriptedStation station;
    Document doc;
    CTamrelDownloader downloader;
    CDownloadParts parts;
    CPartnerDevice* partner = nullptr;
};

class DownloaderTest : public testing::Test, public Rig {
protected:
    // The error limit is static and outlives the test. Without this reset a test that lowers it
    // would make later downloads in the same process abort early.
    ~DownloaderTest() override { CTamrelDownloader::SaveErrorLimit(profile(), CTamrelDownloader::kDefaultErrorLimit); }

    ini::AppProfile& profile() {
        static ini::AppProfile scratch(dir.file("Quillmar.ini"));
        return scratch;
    }
    // The last line of a range is inclusive, hence size - 1, here 0..4. A failing ASSERT_TRUE
    // leaves only this helper; the calling test runs on.
    void downloadAll(bool withPrePost = true) { ASSERT_TRUE(run({{0, static_cast<int>(kProgram.size()) - 1}}, withPrePost)); }

    fixtures::TempDir dir;
};

// The station numbers statements from 1, and the tables below rely on these positions: 1 and 2
// enter transfer mode, 3 is free memory, 4 pre-download, 5 to 9 the document lines, 10
// post-download and 11 free memory again.
const Lines kAllStatements = {"", "END", "SHOW FREE", "PROG ON", "PROGRAM 1", "10 LOAD X", "20 STORE Y",
                              "END", "SET Q4 = 1", "PROG OFF", "SHOW FREE"};

TEST_F(DownloaderTest, WholeDownloadSendsTheStatesInOrderAndReportsItsFigures) {
    downloadAll();
    EXPECT_EQ(station.statements(), kAllStatements);
    EXPECT_TRUE(doc.rows().empty());
    EXPECT_EQ(doc.finished, 1);
    EXPECT_FALSE(downloader.IsRegistered());
    EXPECT_EQ(downloader.GetState(), DownloadState::Idle);
    EXPECT_EQ(station.server().GetPortOwner(), nullptr);  // released

    const RecordingProgress& progress = doc.progress;
    EXPECT_EQ(progress.total, 5);
    EXPECT_EQ(progress.done, 5);
    EXPECT_EQ(progress.before, 65536);
    EXPECT_EQ(progress.after, 65536);
    EXPECT_EQ(progress.errors, 0);
    EXPECT_EQ(progress.summaries, 1);
    EXPECT_EQ(progress.blocks.front(), "PROGRAM 1");
}

// Leaving out pre and post also drops the transfer mode and both free memory queries, not just
// PROG ON and PROG OFF.
TEST_F(DownloaderTest, WithoutPrePostOnlyTheLinesGoOut) {
    downloadAll(false);
    EXPECT_EQ(station.statements(), (Lines{"PROGRAM 1", "10 LOAD X", "20 STORE Y", "END", "SET Q4 = 1"}));
    EXPECT_EQ(doc.finished, 1);
}

TEST_F(DownloaderTest, StartIsRefusedWithoutPartsOrPartnerOrTwice) {
    EXPECT_FALSE(downloader.Start(nullptr));
    EXPECT_FALSE(downloader.Start(&parts));  // no part
    parts.Add(new CDownloadRange(0, 1));
    // The parts are valid by now, so the missing partner is the sole reason for this refusal; the
    // same call succeeds once the partner is back.
    station.server().SetCurrentPartner(nullptr);
    EXPECT_FALSE(downloader.Start(&parts));
    station.server().SetCurrentPartner(partner);
    EXPECT_TRUE(downloader.Start(&parts));
    // The port has not been granted yet: being registered is enough to refuse a second start.
    EXPECT_FALSE(downloader.Start(&parts));
    EXPECT_EQ(doc.progress.discarded, 0);
}

// The display is optional: if it cannot open, it is discarded and gets no summary, while the
// station still receives the full sequence.
TEST_F(DownloaderTest, AProgressThatDoesNotOpenIsDiscarded) {
    doc.progress.opens = false;
    downloadAll();
    EXPECT_EQ(doc.progress.discarded, 1);
    EXPECT_EQ(doc.progress.summaries, 0);
    EXPECT_EQ(station.statements(), kAllStatements);
}

// When the station shows its prompt decides how many statements state 1 takes.
TEST_F(DownloaderTest, TransferModeTable) {
    // State 1 has three statements at most. Empty lines are sent until a prompt comes, then END,
    // which needs a prompt of its own. A prompt after the third empty line comes too late, because
    // no attempt is left for END.
    const struct {
        const char* name;
        std::vector<int> promptAfter;  // statement numbers answered with a prompt
        Lines stateOne;
        bool entered;
    } cases[] = {
        {"after the first empty line and END", {1, 2}, {"", "END"}, true},
        {"after the second empty line", {2, 3}, {"", "", "END"}, true},
        {"never", {}, {"", "", ""}, false},
        {"only after the third empty line", {3}, {"", "", ""}, false},
        {"END never answered with one", {1}, {"", "END", "END"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig restarts the statement numbers at 1 and keeps messages of one case out of
        // the next.
        Rig each;
        each.station.setScript([&c](const std::string& statement, int number) {
            // In the first case statement 3 is already SHOW FREE and gets "?" as its reply; the
            // download carries on regardless, and no check here looks at the figure.
            if (number <= 3)
                return Answer{{std::find(c.promptAfter.begin(), c.promptAfter.end(), number) != c.promptAfter.end()
                                   ? kPrompt
                                   : "?"}};
            return demoStation(statement, number);
        });
        ASSERT_TRUE(each.run({{0, 0}}));
        const Document& document = each.doc;
        const Lines& sent = each.station.statements();
        // Guards the iterator arithmetic below, which would run past the end if fewer statements
        // had been sent.
        ASSERT_GE(sent.size(), c.stateOne.size());
        EXPECT_EQ(Lines(sent.begin(), sent.begin() + static_cast<long>(c.stateOne.size())), c.stateOne);
        if (c.entered) {
            EXPECT_EQ(sent.size(), c.stateOne.size() + 5);  // free, pre, the line, post, free
            EXPECT_TRUE(document.messages.empty());
        } else {
            // Post-download and the closing free memory query are skipped too, as nothing was
            // switched on.
            EXPECT_EQ(sent.size(), c.stateOne.size());  // no document line
            EXPECT_EQ(document.messages, Lines{"Could not set the communication partner in correct transfer mode!\n\n"
                                               "Please set it manually and try again."});
        }
        EXPECT_EQ(document.finished, 1);
        EXPECT_FALSE(each.downloader.IsRegistered());
    }
}

TEST(FreeMemoryTest, StatementIsSentEvenWhenEmpty) {
    // This device names neither a free memory statement nor pre- and post-download ones. The free
    // memory query therefore goes out as an empty line, and the whole download has just five
    // statements.
    Rig rig(kProgram, shippedParser(), "[Device]\r\nCategory=3\r\n[Statements]\r\nExitBlock=END\r\n");
    int freeReplies = 0;
    rig.station.setScript([&freeReplies](const std::string& statement, int number) {
        // The number tells the two kinds of empty line apart: statement 1 seeks the prompt, while
        // 3 and 5 ask for free memory.
        if (number >= 3 && statement.empty())
            return Answer{{++freeReplies == 1 ? "100 BYTES FREE" : "ERROR 7 NO MEMORY"}};
        return demoStation(statement, number);
    });
    ASSERT_TRUE(rig.run({{1, 1}}));
    EXPECT_EQ(rig.station.statements(), (Lines{"", "END", "", "10 LOAD X", ""}));
    EXPECT_EQ(rig.downloader.GetFreeMemoryBefore(), 100);
    EXPECT_EQ(rig.downloader.GetFreeMemoryAfter(), -1);  // a station error
    EXPECT_EQ(rig.doc.progress.after, -1);
    // A station error outside the document lines is no transfer error.
    EXPECT_TRUE(rig.doc.rows().empty());
}

TEST(FreeMemoryTest, ParseTable) {
    // Parsing needs no station, partner or document, only the parser, which recognises the prompt
    // and the error reply.
    CTamrelDownloader downloader(nullptr, &shippedParser(), nullptr, nullptr);
    // A leading prompt is skipped before the number is read, so "12> 4096 BYTES FREE" gives 4096
    // and not 12. An error reply gives -1 even though it contains a number, text without one gives
    // 0, and a value beyond 32 bits stops at INT32_MAX.
    const struct {
        const char* reply;
        int32_t bytes;
    } cases[] = {
        {"12345 BYTES", 12345},       {"12345", 12345},       {"12> 4096 BYTES FREE", 4096},
        {"ERROR 21 NO MEMORY", -1},   {"12> ERROR 3 X", -1},  {"BYTES FREE", 0},
        {"", 0},                      {"99999999999", INT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(downloader.ParseFreeMemory(c.reply), c.bytes) << c.reply;
    EXPECT_EQ(CTamrelDownloader().ParseFreeMemory("12345"), -1);  // no parser
}

// Lines that are not sent still count in the progress.
TEST(DocumentLinesTest, SkipTable) {
    // The shipped definition without its fallback syntax, so that unknown
    // lines have no category at all.
    fixtures::TempDir dir;
    std::string definition = fixtures::readFile(fixtures::sourcePath("src/app/data/tamrel.def"));
    // 9 is the length of the searched text. Should the entry vanish from the shipped definition,
    // find returns npos and erase throws, so the test cannot pass unnoticed with the fallback
    // still present.
    definition.erase(definition.find("Syntax0=9"), 9);
    CTamrelParser noFallback;
    ASSERT_TRUE(noFallback.Load(dir.write("tamrel.def", definition)));

    const Lines text = {"; comment\r", "PROGRAM 1\r", "10 LOAD X\r", "\r",   "12> \r",
                        "ERROR 21 X\r", "WHATEVER\r",  "END\r",       "X\r"};
    const struct {
        const char* name;
        const CTamrelParser* parser;
        std::vector<std::pair<int, int>> ranges;
        Lines sent;
        int total, done;
    } cases[] = {
        {"categories 1, 3 and 4 and the empty line", &shippedParser(), {{0, 8}},
         {"PROGRAM 1", "10 LOAD X", "WHATEVER", "END", "X"}, 9, 9},
        {"no category", &noFallback, {{0, 8}}, {"PROGRAM 1", "10 LOAD X", "END"}, 9, 9},
        {"a part past the end stops there", &shippedParser(), {{7, 100}}, {"END", "X"}, 94, 2},
        {"parts in their order", &shippedParser(), {{7, 7}, {1, 2}}, {"END", "PROGRAM 1", "10 LOAD X"}, 3, 3},
        {"an invalid part ends the walk", &shippedParser(), {{1, 1}, {5, 3}, {7, 7}}, {"PROGRAM 1"}, 2, 1},
        {"nothing to send", &shippedParser(), {{3, 5}}, {}, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(text, *c.parser);
        ASSERT_TRUE(rig.run(c.ranges, false));
        EXPECT_EQ(rig.station.statements(), c.sent);
        EXPECT_EQ(rig.doc.progress.total, c.total);
        EXPECT_EQ(rig.doc.progress.done, c.done);
        EXPECT_EQ(rig.doc.finished, 1);
    }
}

TEST_F(DownloaderTest, StationErrorReplyBecomesOneRowWithBlockAndLine) {
    station.setScript([](const std::string& statement, int number) {
        if (statement == "20 STORE Y")
            return Answer{{"ERROR 21 BLOCK NOT FOUND", "ERROR 22 SECOND LINE"}};
        return demoStation(statement, number);
    });
    downloadAll();
    // A row reads text, block, line, with lines counted from 0. Only the first line of the reply
    // is listed, so ERROR 22 produces neither a row nor a second count.
    EXPECT_EQ(doc.rows(), Lines{"ERROR 21 BLOCK NOT FOUND|1|2"});
    EXPECT_EQ(doc.progress.errors, 1);
    EXPECT_EQ(downloader.GetErrorCount(), 1);
    EXPECT_EQ(station.statements(), kAllStatements);  // the download goes on
    EXPECT_EQ(doc.errors.GetErrors().front()->GetKind(), TransferErrorKind::Download);
}

TEST_F(DownloaderTest, FailedStatementsOutsideTheLinesCarryAnEmptyBlock) {
    station.setScript([](const std::string& statement, int number) {
        if (statement == "PROG ON")
            return Answer{{}, true};  // silence: result time-out
        return demoStation(statement, number);
    });
    ASSERT_TRUE(run({{0, 4}}));
    // run() returns with PROG ON still unanswered; the time-out expires only here, and the
    // remaining statements follow within this call.
    station.silence(10000);
    // Unlike a station's error reply, a communication failure outside the document lines does
    // become a row.
    EXPECT_EQ(doc.rows(), Lines{"Result timeout||0"});
    EXPECT_EQ(station.statements(), kAllStatements);  // the next statement follows
}

TEST_F(DownloaderTest, ARefusedStatementIsASendErrorAndTheNextFollows) {
    // A caret-decoded carriage return inside a statement: the server refuses it.
    std::string device = fixtures::demoDevice();
    // 18 is the length of the replaced entry. PROG ON moves to Statement1, so it still goes out
    // after the refused one.
    device.replace(device.find("Statement0=PROG ON"), 18, "Statement0=PROG^MON\r\nStatement1=PROG ON");
    station.server().SetCurrentPartner(station.usePartner(device));
    downloadAll();
    EXPECT_EQ(doc.rows(), Lines{"Send error||0"});
    // The refused statement never reached the station, which is why the list equals that of an
    // undisturbed download.
    EXPECT_EQ(station.statements(), kAllStatements);
    EXPECT_EQ(doc.finished, 1);
}

TEST_F(DownloaderTest, ThePartnerOfTheStartServesTheWholeDownload) {
    station.setScript([this](const std::string& statement, int number) {
        // Switching during the very first statement leaves every later state a chance to pick up
        // the new device; a single OTHER in the list would show that one did.
        if (number == 1)
            station.usePartner("[Device]\r\nCategory=3\r\n[Statements]\r\nFreeMemory=OTHER\r\n"
                               "[PostDownload]\r\nStatement0=OTHER OFF\r\n");
        return demoStation(statement, number);
    });
    downloadAll();
    EXPECT_EQ(station.statements(), kAllStatements);
}

// What happens to the statements still to come and which rows are listed,
// when a download is cancelled, reaches its limit or loses its connection.
TEST(DownloadAbortTest, AbortTable) {
    enum Cause { Cancel, Disconnect, Reconnect };
    const Lines upToPost = {"", "END", "SHOW FREE", "PROG ON", "PROGRAM 1", "10 LOAD X", "20 STORE Y", "END",
                            "SET Q4 = 1", "PROG OFF"};
    // What follows an abort depends on the state. Before pre-download nothing more is sent. From
    // pre-download and the lines, post-download and free memory still run, so that PROG ON is
    // undone. From post-download on, nothing follows. After a lost connection no further statement
    // reaches the station; the "Send error||0" row, with its empty block, comes from an attempt
    // made after the lines were aborted.
    const struct {
        const char* name;
        Cause cause;
        int at;  // the number of the statement during which it happens
        Lines sent;
        Lines rows;
    } cases[] = {
        {"cancel in transfer mode", Cancel, 1, {""}, {"Aborted||0"}},
        {"cancel during free memory", Cancel, 3, {"", "END", "SHOW FREE"}, {"Aborted||0"}},
        {"cancel during pre-download", Cancel, 4, {"", "END", "SHOW FREE", "PROG ON", "PROG OFF", "SHOW FREE"},
         {"Aborted||0"}},
        {"cancel during the lines", Cancel, 6,
         {"", "END", "SHOW FREE", "PROG ON", "PROGRAM 1", "10 LOAD X", "PROG OFF", "SHOW FREE"},
         {"Aborted|1|1"}},
        {"cancel during post-download", Cancel, 10, upToPost, {"Aborted||0"}},
        {"cancel during the last free memory", Cancel, 11, kAllStatements, {"Aborted||0"}},
        {"disconnection in transfer mode", Disconnect, 1, {""}, {"Aborted||0"}},
        {"disconnection during the lines", Disconnect, 6,
         {"", "END", "SHOW FREE", "PROG ON", "PROGRAM 1", "10 LOAD X"}, {"Aborted|1|1", "Send error||0"}},
        {"disconnection during post-download", Disconnect, 10, upToPost, {"Aborted||0"}},
        // Nothing goes on over a connection that came back.
        {"disconnection and the connection back at once", Reconnect, 6,
         {"", "END", "SHOW FREE", "PROG ON", "PROGRAM 1", "10 LOAD X"}, {"Aborted|1|1", "Send error||0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // The cause strikes while the statement is out, and that statement is then left
        // unanswered, so no reply can complete it normally.
        rig.station.setScript([&](const std::string& statement, int number) {
            if (number != c.at)
                return demoStation(statement, number);
            if (c.cause == Cancel) {
                rig.downloader.RequestAbort();
            } else {
                rig.station.comm().status(1);
                // Reconnecting inside the same callback makes the line usable again before the
                // downloader moves on, which tests that it remembers the loss.
                if (c.cause == Reconnect)
                    rig.station.comm().connect();
            }
            return Answer{{}, true};
        });
        ASSERT_TRUE(rig.run({{0, 4}}));
        rig.station.silence(6000);  // an abort without haste waits for silence
        EXPECT_EQ(rig.station.statements(), c.sent);
        EXPECT_EQ(rig.doc.rows(), c.rows);
        EXPECT_EQ(rig.doc.finished, 1);
        EXPECT_EQ(rig.doc.progress.summaries, 1);
        EXPECT_FALSE(rig.downloader.IsRegistered());
        EXPECT_FALSE(rig.downloader.RequestAbort());  // nothing left to abort
    }
}

TEST_F(DownloaderTest, CancelBeforeThePortWasGrantedEndsTheDownload) {
    // Rig::run() would grant the port, so the steps are done by hand here.
    parts.Add(new CDownloadRange(0, 4));
    ASSERT_TRUE(downloader.Start(&parts));
    EXPECT_FALSE(downloader.HasPort());
    EXPECT_TRUE(downloader.RequestAbort());
    station.run();
    EXPECT_TRUE(station.statements().empty());
    // The line is -1 because no state had begun; an abort in a later state outside the lines
    // reports 0.
    EXPECT_EQ(doc.rows(), Lines{"Aborted||-1"});
    EXPECT_EQ(doc.finished, 1);
    EXPECT_EQ(doc.progress.summaries, 1);
    EXPECT_FALSE(downloader.IsRegistered());
    // The next receive time-out hands the port to nobody.
    station.grant();
    EXPECT_EQ(station.server().GetPortOwner(), nullptr);
}

TEST_F(DownloaderTest, ErrorLimitAbortsAfterTheStatementThatReachedIt) {
    // The limit is compared after each document line: with limit 2 the second error, on 20 STORE
    // Y, makes 2 >= 2 and aborts. With limit 0 the first line already meets 0 >= 0, without any
    // error. Limit 3 with two errors lets all five lines pass.
    const struct {
        const char* name;
        const char* limit;  // as stored in the profile
        Lines errorLines;   // statements answered with a station error
        Lines lines;        // document lines sent
        int stationErrors;
    } cases[] = {
        {"limit 2", "2", {"10 LOAD X", "20 STORE Y"}, {"PROGRAM 1", "10 LOAD X", "20 STORE Y"}, 2},
        {"limit 0 stops after the first line", "0", {}, {"PROGRAM 1"}, 0},
        {"not a number reads 0", "many", {}, {"PROGRAM 1"}, 0},
        {"limit 3 not reached", "3", {"10 LOAD X", "END"}, {"PROGRAM 1", "10 LOAD X", "20 STORE Y", "END",
                                                             "SET Q4 = 1"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        profile().WriteProfileString("Download", "ErrorLimit", c.limit);
        // Loading sets the static limit that the rig's downloader will use, so it has to come
        // before the run.
        CTamrelDownloader::LoadErrorLimit(profile());
        Rig rig;
        rig.station.setScript([&c](const std::string& statement, int number) {
            // The number keeps the END of state 1, statement 2, out of the errors; only the
            // program's own END is meant.
            if (std::find(c.errorLines.begin(), c.errorLines.end(), statement) != c.errorLines.end() && number > 4)
                return Answer{{"ERROR 9 " + statement}};
            return demoStation(statement, number);
        });
        ASSERT_TRUE(rig.run({{0, 4}}));

        Lines expected = {"", "END", "SHOW FREE", "PROG ON"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        // Reaching the limit still leaves through post-download and free memory, like a cancel
        // during the lines.
        expected.insert(expected.end(), {"PROG OFF", "SHOW FREE"});
        EXPECT_EQ(rig.station.statements(), expected);
        const Lines rows = rig.doc.rows();
        ASSERT_FALSE(rows.empty() && c.stationErrors);
        // Fewer than the five lines of the program means the limit cut the download short, which
        // adds one row for the abort itself.
        const bool aborted = c.lines.size() < 5;
        EXPECT_EQ(rows.size(), static_cast<size_t>(c.stationErrors) + (aborted ? 1 : 0));
        if (aborted) {
            EXPECT_EQ(rows.back().substr(0, 8), "Aborted|");
        }
    }
}

TEST_F(DownloaderTest, CommunicationErrorsBeforeTheLinesCountTowardsTheLimit) {
    // Saving also makes the value current, so no load is needed before the run.
    CTamrelDownloader::SaveErrorLimit(profile(), 1);
    station.setScript([](const std::string& statement, int number) {
        // Only the first free memory query stays silent; the closing one is statement 7 and gets
        // its normal answer.
        if (statement == "SHOW FREE" && number == 3)
            return Answer{{}, true};
        return demoStation(statement, number);
    });
    ASSERT_TRUE(run({{0, 4}}));
    station.silence(10000);
    // The time-out already brings the count to the limit of 1, but the check comes only after a
    // document line, so PROG ON and PROGRAM 1 still go out.
    EXPECT_EQ(station.statements(),
              (Lines{"", "END", "SHOW FREE", "PROG ON", "PROGRAM 1", "PROG OFF", "SHOW FREE"}));
    EXPECT_EQ(doc.rows(), (Lines{"Result timeout||0", "Aborted|1|0"}));
}

TEST(ErrorLimitTest, LoadedAtStartAndWrittenBackUnchanged) {
    fixtures::TempDir dir;
    ini::AppProfile profile(dir.file("Quillmar.ini"));
    CTamrelDownloader::LoadErrorLimit(profile);  // missing: the current limit stays
    // Holds only if earlier tests in the process restored the default, as the fixture's destructor
    // does.
    EXPECT_EQ(CTamrelDownloader::GetErrorLimit(), CTamrelDownloader::kDefaultErrorLimit);
    profile.WriteProfileString("Download", "ErrorLimit", "10");
    CTamrelDownloader::LoadErrorLimit(profile);
    EXPECT_EQ(CTamrelDownloader::GetErrorLimit(), 10);
    CTamrelDownloader::SaveErrorLimit(profile, CTamrelDownloader::GetErrorLimit());
    EXPECT_EQ(profile.GetProfileString("Download", "ErrorLimit", ""), "10");
    // Puts the static limit back for the tests that run after this one.
    CTamrelDownloader::SaveErrorLimit(profile, CTamrelDownloader::kDefaultErrorLimit);
}

}  // namespace
