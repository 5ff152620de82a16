#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "comm/CommMessage.h"

namespace {

TEST(CommMessage, HintTextNamesTheKind) {
    const std::pair<int, const char*> cases[] = {
        {0, "0 (undefined)"},   {1, "1 (idle tick)"},   {2, "2 (status changed)"}, {3, "3 (config error)"},
        {4, "4 (open error)"},  {5, "5 (Rx request)"},  {6, "6 (Tx request)"},     {7, "7 (rx done)"},
        {8, "8 (rx timout)"},   {9, "9 (rx error)"},    {10, "10 (tx done)"},      {11, "11 (tx timout)"},
        {12, "12 (tx error)"},  {13, "13 (rx chars lost)"}, {14, "14 (dialing progress)"}, {20, "20"}, {-1, "-1"},
    };
    for (const auto& [kind, text] : cases)
        EXPECT_EQ(CCommMessage(nullptr, nullptr, static_cast<CommMessageKind>(kind)).GetHintText(), text);
}

TEST(CommMessage, AllKindsShareOneRegisteredId) {
    EXPECT_NE(CCommMessage::MessageID(), 0u);
    EXPECT_NE(CCommMessage::MessageID(), CWindowMessage::MessageID());
    EXPECT_EQ(CCharsReceived().GetMessageID(), CCommMessage::MessageID());
    EXPECT_EQ(CCommError().GetMessageID(), CCommMessage::MessageID());
}

TEST(CommMessage, ReceivedBytesKeepZeroBytes) {
    const char data[] = {'a', 0, 'b', 0, 'c'};
    CCharsReceived message(nullptr, nullptr, data, 5);
    EXPECT_EQ(message.GetData(), std::string(data, 5));
    EXPECT_EQ(message.GetKind(), CommMessageKind::CharsReceived);
    const std::string id = std::to_string(CCommMessage::MessageID());
    EXPECT_EQ(message.Describe(),
              "CCharsReceived  sender: ???  msg: " + id + "  hint: 7 (rx done)  nrChars: 5  data: " + std::string(data, 5));
    EXPECT_EQ(CSendRequest(nullptr, nullptr, "xy", 2).GetKind(), CommMessageKind::TxRequest);
}

TEST(CommMessage, ErrorDescriptionLosesTrailingControlsAndBlanks) {
    const std::pair<const char*, const char*> cases[] = {
        {"broken pipe\r\n", "broken pipe"}, {"   ", ""}, {"a \t\x01", "a"}, {" kept inside ", " kept inside"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CCommError(nullptr, nullptr, CommMessageKind::TxError, "os", 32, text).GetDescription(), expected);
    CCommError error(nullptr, nullptr, CommMessageKind::OpenError, "CWinSocket", 10061, " Connection refused ");
    EXPECT_NE(error.Describe().find("(open error)  ErrNo: 10061  scope: CWinSocket  descr:  Connection refused"),
              std::string::npos);
    EXPECT_EQ(error.Describe().back(), 'd');
}

TEST(CommMessage, StatusCodeIsTheConnectionStatusPlusOne) {
    EXPECT_EQ(CCommStatusChanged(nullptr, nullptr, 5).GetConnectionStatus(), ConnectionStatus::Connected);
    EXPECT_EQ(CCommStatusChanged(nullptr, nullptr, 1).GetConnectionStatus(), ConnectionStatus::Disconnected);
    const std::pair<int, const char*> texts[] = {{0, " (unknown)"}, {3, " (connecting)"}, {5, " (connected)"}, {6, ""}};
    for (const auto& [code, suffix] : texts) {
        const std::string describe = CCommStatusChanged(nullptr, nullptr, code).Describe();
        EXPECT_EQ(describe.substr(describe.size() - std::string(suffix).size()), suffix) << code;
    }
}

TEST(CommMessage, DialingStatesDescribeThemselves) {
    const std::pair<DialingState, const char*> cases[] = {
        {DialingState::Unknown, "(dialing progress) (Unknwon)"},
        {DialingState::DialTone, "(dialing progress) (DialTone)"},
        {DialingState::Proceeding, "(dialing progress) (Proceeding)"},
        {DialingState::Disconnected, "(dialing progress) (Disconnected)"},
    };
    for (const auto& [state, suffix] : cases) {
        const std::string describe = CDialingProgress(nullptr, nullptr, state).Describe();
        EXPECT_TRUE(describe.ends_with(suffix)) << describe;
    }
    EXPECT_TRUE(CDialingProgress(nullptr, nullptr, static_cast<DialingState>(16)).Describe().ends_with("(dialing progress)"));
}

TEST(CommMessage, ClassesAreCreatableByName) {
    for (const char* name : {"CCommMessage", "CCharsReceived", "CSendRequest", "CCommStatusChanged", "CCommError",
                             "CDialingProgress"}) {
        std::unique_ptr<rtti::Object> object(rtti::create(name));
        ASSERT_NE(object, nullptr) << name;
        EXPECT_STREQ(object->GetRuntimeClass()->name, name);
        EXPECT_TRUE(object->IsKindOf(QM_RUNTIME_CLASS(CCommMessage)));
    }
}

}  // namespace
