// The Tamrel transaction base on the real transaction server: trimming,
// prompts, station error replies by the shipped definition, the echo to the
// terminal and a statement the server refuses.

#include <gtest/gtest.h>

#include "fixtures/scripted/ScriptedStation.h"
#include "comm/TerminalDisplay.h"
#include "comm/TransactionServer.h"
#include "lang/TamrelLine.h"
#include "transfer/TamrelTransaction.h"

namespace {

using fixtures::ScriptedStation;
using fixtures::shippedParser;

// Keeps each Display call as its own entry instead of joining the text, so a test can check how
// the characters were split into calls.
class ShownText : public CTerminalDisplay {
public:
    bool Display(const std::string& text) override {
        calls.push_back(text);
        return true;
    }
    std::vector<std::string> calls;
};

// Logs the hooks it sees: "error:<station text>", "failed:<code>", "done:0|1".
class LoggingTransaction : public CTamrelTransaction {
public:
    using CTamrelTransaction::CTamrelTransaction;
    using CTamrelTransaction::SendStatement;

    // The base handler is not called here, so a station error leaves nothing but its log entry.
    void OnErrorReply(CTamrelLine& line) override { log.push_back("error:" + line.GetText()); }
    void OnTransferError(TransactionResult code) override {
        CTamrelTransaction::OnTransferError(code);
        // The number is the enumerator's value; a refused send appears as "failed:1".
        log.push_back("failed:" + std::to_string(static_cast<int>(code)));
    }
    void OnStatementDone(bool success) override {
        // Logged before the base runs, so an entry caused by the base's own handling would come
        // after this one.
        log.push_back(success ? "done:1" : "done:0");
        CTamrelTransaction::OnStatementDone(success);
    }
    std::vector<std::string> log;
};

// Space, tab, carriage return and line feed are cut from both ends, in place. Blanks inside the
// text stay, as in "A B", and so do form feed and vertical tab at the ends.
TEST(TamrelTransactionTest, TrimLineRemovesOnlyItsFourBlanks) {
    const struct {
        std::string text, trimmed;
    } cases[] = {
        {"  A B\r\n", "A B"}, {" \t \r\n", ""}, {"", ""}, {"\fA\v", "\fA\v"}, {"\tX\t", "X"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        CTamrelTransaction::TrimLine(text);
        EXPECT_EQ(text, c.trimmed) << '"' << c.text << '"';
    }
}

TEST(TamrelTransactionTest, PromptLinesByTheDefinition) {
    // Recognising a prompt needs just the language definition, so no server is passed.
    CTamrelTransaction transaction(nullptr, &shippedParser());
    EXPECT_TRUE(transaction.IsPromptLine("12> "));
    EXPECT_TRUE(transaction.IsPromptLine("7>"));
    EXPECT_FALSE(transaction.IsPromptLine("ERROR 21 BLOCK NOT FOUND"));
    // A leading number alone does not make a prompt; the ">" is missing.
    EXPECT_FALSE(transaction.IsPromptLine("65536 BYTES FREE"));
    // Without a definition no line counts as a prompt, and the call still has to work.
    EXPECT_FALSE(CTamrelTransaction(nullptr, nullptr).IsPromptLine("12> "));
}

// One statement through the server; the station's reply lines decide.
class TransactionRun : public testing::Test {
protected:
    // Registering only asks for the port; the grant that follows connects it to this transaction.
    // The checks are EXPECT because ASSERT returns from the function, which a constructor does not
    // allow.
    TransactionRun() : transaction(&station.transfer(), &shippedParser(), &terminal) {
        station.connect();
        EXPECT_TRUE(transaction.Register());
        station.grant();
        EXPECT_TRUE(transaction.HasPort());
    }

    // The transaction keeps the addresses of the station's server and of the terminal, so both are
    // declared before it: they are built earlier and destroyed later.
    ScriptedStation station;
    ShownText terminal;
    LoggingTransaction transaction;
};

TEST_F(TransactionRun, OnlyTheFirstReplyLineIsCheckedForAStationError) {
    const struct {
        const char* name;
        ScriptedStation::Reply reply;
        std::vector<std::string> log;
    } cases[] = {
        {"error first", {"ERROR 21 BLOCK NOT FOUND", "ERROR 22 X"}, {"error:ERROR 21 BLOCK NOT FOUND", "done:1"}},
        {"prompt stripped first", {"12> ERROR 5 SYNTAX"}, {"error:ERROR 5 SYNTAX", "done:1"}},
        {"error second", {"OK", "ERROR 22 X"}, {"done:1"}},
        {"no error", {"65536 BYTES FREE"}, {"done:1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transaction.log.clear();
        // The transaction gives up its registration after each statement, so from the second case
        // on it has to register and be granted the port again.
        if (!transaction.IsRegistered()) {
            ASSERT_TRUE(transaction.Register());
            station.grant();
        }
        // The script refers to the case of this round, so every round installs its own before
        // sending.
        station.setScript([&c](const std::string&, int) { return ScriptedStation::Answer{c.reply}; });
        ASSERT_TRUE(transaction.SendStatement("LIST PROGRAM 1"));
        station.run();
        // A station error still ends in "done:1": the statement itself was transferred, and the
        // error reply is reported separately, ahead of that.
        EXPECT_EQ(transaction.log, c.log);
        // A plain transaction is a single statement.
        EXPECT_FALSE(transaction.IsRegistered());
    }
}

TEST_F(TransactionRun, EveryReceivedCharacterReachesTheTerminalOneByOne) {
    station.setScript([](const std::string&, int) { return ScriptedStation::Answer{{"OK"}}; });
    ASSERT_TRUE(transaction.SendStatement("AB"));
    station.run();
    std::string shown;
    for (const std::string& call : terminal.calls) {
        EXPECT_EQ(call.size(), 1u);
        shown += call;
    }
    // The terminal sees the line as it is: the echo of the statement first, then the reply with
    // its framing bytes.
    EXPECT_EQ(shown, "AB" + fixtures::framed({"OK"}));
}

TEST_F(TransactionRun, ARefusedStatementIsReportedAfterTheCallAsASendError) {
    station.comm().port().refuseSends = true;
    // The false result alone tells the caller at once; the hooks follow from the event loop, which
    // run() turns.
    EXPECT_FALSE(transaction.SendStatement("LIST ALL"));
    EXPECT_TRUE(transaction.log.empty());  // nothing inside the call
    station.run();
    // The error hook comes first and the end of the statement second, with success false.
    EXPECT_EQ(transaction.log, (std::vector<std::string>{"failed:1", "done:0"}));
    EXPECT_EQ(transaction.GetLastResult(), TransactionResult::SendError);
}

TEST_F(TransactionRun, ARefusalStillPendingIsDroppedWithTheTransaction) {
    auto doomed = std::make_unique<LoggingTransaction>(&station.transfer(), &shippedParser());
    // The fixture's own transaction has held the port since the constructor and must release it,
    // or the grant below could not go to the new one.
    transaction.Unregister();
    ASSERT_TRUE(doomed->Register());
    station.grant();
    station.comm().port().refuseSends = true;
    EXPECT_FALSE(doomed->SendStatement("X"));
    // Destroyed while the report is still queued; the run that follows is what would deliver it.
    doomed.reset();
    station.run();  // the deferred report finds nobody and does nothing
    // Destroying the transaction has also taken it off the server, so no dangling client remains.
    EXPECT_EQ(station.transfer().GetClient(), nullptr);
}

}  // namespace
