// Upload statements and variants: their records, the reading of a device
// file with its gaps and dropped records, and the search by kind.

#include <gtest/gtest.h>

#include "comm/PartnerDevice.h"
#include "fixtures/TempDir.h"
#include "transfer/UploadVariants.h"

namespace {

TEST(UploadRecordTest, StatementAndVariantRecords) {
    const struct {
        const char* record;
        bool valid;
        int number;        // the flag or the kind
        const char* text;  // the statement or the name
    } cases[] = {
        {"0, Two words", true, 0, "Two words"},
        {"1, list 12 ", true, 1, "list 12"},
        {"1,LIST A,B", true, 1, "LIST A"},   // a comma ends the text
        {" ,X", false, -1, ""},              // one field once the empty one is dropped
        {"0,", false, -1, ""},
        {"Two words", false, -1, ""},
        {"", false, -1, ""},
        {"x,LIST", true, 0, "LIST"},         // no digits read as 0
        {"-1,LIST", false, -1, "LIST"},      // the number that marks nothing read
        {"7,LIST", true, 7, "LIST"},         // neither 1 nor -1: program text, a kind nobody uses
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        const CUploadStatement statement(3, c.record);
        EXPECT_EQ(statement.IsValid(), c.valid);
        EXPECT_EQ(statement.GetAsComment(), c.number);
        EXPECT_EQ(statement.GetStatement(), c.text);

        CUploadVariant variant(2, c.record);
        EXPECT_EQ(variant.GetKind(), c.number);
        EXPECT_EQ(variant.GetName(), c.text);
        EXPECT_FALSE(variant.IsValid());  // no statement yet
        variant.AddStatement(std::make_unique<CUploadStatement>(0, "1,LIST ALL"));
        EXPECT_EQ(variant.IsValid(), c.valid);
    }
    EXPECT_TRUE(CUploadStatement(0, "1, LIST ").IsComment());
    EXPECT_FALSE(CUploadStatement(0, "2,LIST").IsComment());
    EXPECT_FALSE(CUploadStatement().IsValid());
    EXPECT_FALSE(CUploadStatement(-1, "LIST", 0).IsValid());
}

TEST(UploadRecordTest, ListsTakeOnlyValidEntriesAndCopyThem) {
    CUploadStatements statements;
    EXPECT_FALSE(statements.IsValid());
    EXPECT_FALSE(statements.Add(nullptr));
    EXPECT_FALSE(statements.Add(std::make_unique<CUploadStatement>(0, "", 0)));
    EXPECT_TRUE(statements.Add(std::make_unique<CUploadStatement>(0, "LIST 1", 1)));
    EXPECT_TRUE(statements.Add(std::make_unique<CUploadStatement>(0, " ", 0)));  // blanks are a statement
    ASSERT_EQ(statements.GetCount(), 2);
    EXPECT_EQ(statements.GetAt(-1), nullptr);
    EXPECT_EQ(statements.GetAt(2), nullptr);

    CUploadStatements copy = statements;
    statements.RemoveAll();
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetAt(0)->GetStatement(), "LIST 1");
    EXPECT_TRUE(copy.GetAt(0)->IsComment());
}

class UploadVariantsTest : public testing::Test {
protected:
    const CPartnerDevice& device(const std::string& text) {
        m_device = std::make_unique<CPartnerDevice>(m_dir.path(), "test.dev");
        m_dir.write("test.dev", text);
        return *m_device;
    }
    // "<kind>:<name>:<statement>|<statement>..." per kept variant, in order.
    static std::vector<std::string> listed(const CUploadVariants& variants) {
        std::vector<std::string> all;
        for (UploadVariantKind kind : {UploadVariantKind::Macro, UploadVariantKind::Listing}) {
            CUploadVariants::Position position = 0;
            while (const CUploadVariant* variant = variants.FindNext(position, kind)) {
                std::string entry = std::to_string(variant->GetKind()) + ":" + variant->GetName() + ":";
                for (int i = 0; i < variant->GetStatements().GetCount(); ++i)
                    entry += (i ? "|" : "") + variant->GetStatements().GetAt(i)->GetStatement();
                all.push_back(entry);
            }
        }
        return all;
    }

private:
    fixtures::TempDir m_dir;
    std::unique_ptr<CPartnerDevice> m_device;
};

TEST_F(UploadVariantsTest, ReadingStopsAtGapsAndDropsWhatIsNotValid) {
    const CUploadVariants variants(&device(
        "[UploadVariants]\r\n"
        "UploadVariant0=0,Whole program\r\n"
        "UploadVariant1=0,Only bad statements\r\n"
        "UploadVariant2=no comma\r\n"
        "UploadVariant3=1,Directory\r\n"
        "UploadVariant5=0,After the gap\r\n"
        "[UploadVariant0]\r\n"
        "Statement0=0,LIST ALL\r\n"
        "Statement1= ,NO FLAG\r\n"   // dropped, the numbering goes on
        "Statement2=1,DIR\r\n"
        "Statement3=\r\n"            // empty: the end
        "Statement4=0,NEVER READ\r\n"
        "[UploadVariant1]\r\n"
        "Statement0=0,\r\n"
        "[UploadVariant2]\r\n"
        "Statement0=0,LIST ALL\r\n"
        "[UploadVariant3]\r\n"
        "Statement0=0,DIR\r\n"
        "[UploadVariant5]\r\n"
        "Statement0=0,LIST ALL\r\n"));
    EXPECT_EQ(listed(variants), (std::vector<std::string>{"0:Whole program:LIST ALL|DIR", "1:Directory:DIR"}));
    EXPECT_EQ(variants.GetCount(), 2);

    EXPECT_FALSE(CUploadVariants(nullptr).Load());
    const CUploadVariants none(&device("[Device]\r\nCategory=3\r\n"));
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(UploadVariantsTest, FindNextByKind) {
    const CUploadVariants variants(&device(
        "[UploadVariants]\r\nUploadVariant0=1,A\r\nUploadVariant1=0,B\r\nUploadVariant2=1,C\r\n"
        "[UploadVariant0]\r\nStatement0=0,X\r\n[UploadVariant1]\r\nStatement0=0,X\r\n"
        "[UploadVariant2]\r\nStatement0=0,X\r\n"));
    CUploadVariants::Position position = 0;
    const CUploadVariant* found = variants.FindNext(position, UploadVariantKind::Macro);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetName(), "B");
    EXPECT_EQ(variants.FindNext(position, UploadVariantKind::Macro), nullptr);
    EXPECT_EQ(position, 3u);  // at the end

    position = 0;
    EXPECT_EQ(variants.FindNext(position, UploadVariantKind::Listing)->GetName(), "A");
    EXPECT_EQ(variants.FindNext(position, UploadVariantKind::Listing)->GetName(), "C");
    EXPECT_EQ(variants.FindNext(position, UploadVariantKind::Listing), nullptr);
}

}  // namespace
