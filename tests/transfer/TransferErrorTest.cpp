// Transfer errors and the error list: descriptions, ownership and order.

#include <gtest/gtest.h>

#include "transfer/TransferError.h"

namespace {

// Counts its deletions, so ownership shows.
class CountedContext : public CTamrelContext {
public:
    // The counter belongs to the test and is held by reference, so it must outlive every context
    // that counts into it.
    explicit CountedContext(int& deleted) : m_deleted(deleted) {}
    ~CountedContext() override { ++m_deleted; }

private:
    int& m_deleted;
};

// The caller receives ownership, and the tests pass it straight on to an error. The first line is
// the program line, the second the station's reply; only the reply turns up in the description.
CTamrelErrorContext* stationError(const std::string& reply) {
    return new CTamrelErrorContext(CTamrelBlock(), CTamrelLine(nullptr, 4, "10 LOAD X"),
                                   CTamrelLine(nullptr, 0, reply));
}

TEST(TransferErrorTest, Descriptions) {
    const struct {
        TransactionResult code;
        const char* text;
    } codes[] = {{TransactionResult::SendError, "Send error"},
                 {TransactionResult::EchoTimeout, "Echo timeout"},
                 {TransactionResult::InvalidEcho, "Invalid echo"},
                 {TransactionResult::ResultTimeout, "Result timeout"},
                 {TransactionResult::Aborted, "Aborted"}};
    for (const auto& c : codes)
        EXPECT_EQ(CCommTransferError(TransferErrorKind::Download, nullptr, c.code).GetDescription(), c.text);

    // The temporary error lives until the end of the whole statement, so the description is
    // compared while its source still exists.
    EXPECT_EQ(CTamrelTransferError(TransferErrorKind::Upload, stationError("ERROR 21 BLOCK NOT FOUND")).GetDescription(),
              "ERROR 21 BLOCK NOT FOUND");
    // A plain context carries no station line.
    CTransferError* plain = new CTamrelTransferError(TransferErrorKind::Download, nullptr);
    // Called through the base pointer, so this also shows that the Tamrel error copes with having
    // no context at all.
    EXPECT_EQ(plain->GetDescription(), "");
    EXPECT_EQ(CTransferError(TransferErrorKind::Download, new CTamrelContext).GetDescription(), "");
    delete plain;
}

// GetContext returns a usable object even when none was given, so callers need no null check. An
// invalid block and line index -1 mark it as empty.
TEST(TransferErrorTest, ErrorWithoutContextAnswersAnEmptyOne) {
    CTransferError error(TransferErrorKind::Upload, nullptr);
    EXPECT_EQ(error.GetKind(), TransferErrorKind::Upload);
    EXPECT_FALSE(error.GetContext().GetBlock().IsValid());
    EXPECT_EQ(error.GetContext().GetLine().GetIndex(), -1);
}

TEST(TransferErrorListTest, AddRemoveAndOrder) {
    int deleted = 0;
    auto* first = new CTransferError(TransferErrorKind::Download, new CountedContext(deleted));
    auto* second = new CTransferError(TransferErrorKind::Upload, new CountedContext(deleted));
    // Lives on the stack and is never added, because the list deletes what it holds.
    CTransferError unlisted(TransferErrorKind::Download, nullptr);
    {
        // The inner scope ends the list's life before the last check, so the counter shows what
        // its destructor deleted.
        CTransferErrorList list;
        EXPECT_FALSE(list.Add(nullptr));
        EXPECT_TRUE(list.Add(first));
        EXPECT_TRUE(list.Add(second));
        // A second entry for the same pointer would be deleted twice at the end of the scope.
        EXPECT_TRUE(list.Add(first));  // listed once, success both times
        EXPECT_EQ(list.GetCount(), 2);

        std::vector<CTransferError*> order;
        for (auto position = list.GetHeadPosition(); position;)
            order.push_back(list.GetNext(position));
        // Order of adding; the repeated Add has not moved the first error to the back.
        EXPECT_EQ(order, (std::vector<CTransferError*>{first, second}));

        // Remove answers false for an error it does not hold and for null, and leaves the count
        // alone.
        EXPECT_FALSE(list.Remove(&unlisted));
        EXPECT_FALSE(list.Remove(nullptr));
        EXPECT_EQ(list.GetCount(), 2);

        // Removing unlinks only: the caller owns it again.
        EXPECT_TRUE(list.Remove(first));
        EXPECT_EQ(list.GetCount(), 1);
        EXPECT_EQ(deleted, 0);
        // The error takes its context along, which raises the counter from 0 to 1; the second pair
        // goes with the list and makes it 2.
        delete first;
        EXPECT_EQ(deleted, 1);
    }
    // The list deletes what it still holds, and each error its context.
    EXPECT_EQ(deleted, 2);
}

}  // namespace
