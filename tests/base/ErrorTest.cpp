/*
 * Checks the error value type, the error catalogues and the number and text helpers against fixed
 * expectations. The table-driven parts share one pattern: a case struct holds input and expected
 * result, PrintTo puts the case into failure messages, and the TEST_P body runs once for each row
 * of the instantiation below it. A new rule therefore usually needs just another row. The cases
 * share no state.
 */
#include "base/Catalogues.h"
#include "base/QuandleError.h"
#include "base/StringHelpers.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

struct EqualityCase {
    QuandleError a;
    QuandleError b;
    bool equal;
};

// GoogleTest finds this overload through the argument's namespace, so it must stay in the same
// namespace as the struct. PrintToString puts quotes around the modules, which keeps an empty one
// visible.
void PrintTo(const EqualityCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.a.module()) << ' ' << c.a.code() << " and "
        << testing::PrintToString(c.b.module()) << ' ' << c.b.code();
}

class QuandleErrorEquality : public testing::TestWithParam<EqualityCase> {};

TEST_P(QuandleErrorEquality, ComparesModuleAndCodeOnly) {
    const EqualityCase& c = GetParam();
    // Both operators are checked on each row, so that neither can change without the other.
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.a != c.b, !c.equal);
}

// Code 0 equals code 0 whatever the modules are, as in the "os" and "kz" row. Any other code needs
// the same module, compared with case ("os" is not "OS"), and the same code. The text has no say.
INSTANTIATE_TEST_SUITE_P(
    Rules, QuandleErrorEquality,
    testing::Values(EqualityCase{QuandleError(), QuandleError("kz", 0, "whatever"), true},
                    EqualityCase{QuandleError("os", 0, "Success"), QuandleError("kz", 0, ""), true},
                    EqualityCase{QuandleError("kz", 1, "timeout"), QuandleError("kz", 1, "other text"), true},
                    EqualityCase{QuandleError("kz", 9, "x"), QuandleError("os", 9, "x"), false},
                    EqualityCase{QuandleError("os", 5, ""), QuandleError("OS", 5, ""), false},
                    EqualityCase{QuandleError("kz", 1, ""), QuandleError("kz", 2, ""), false}));

TEST(QuandleError, DefaultIsNoError) {
    QuandleError e;
    EXPECT_EQ(e.module(), "");
    EXPECT_EQ(e.code(), 0);
    EXPECT_EQ(e.text(), "no error");
    EXPECT_FALSE(e.failed());
}

TEST(QuandleError, OsErrorsCarryErrnoAndSystemText) {
    QuandleError missing = osError(ENOENT);
    EXPECT_EQ(missing.module(), "os");
    EXPECT_EQ(missing.code(), ENOENT);
    EXPECT_EQ(missing.text(), "No such file or directory");
    EXPECT_FALSE(osError(0).failed());
    // Equality ignores the text, so this line can't show that crtError leaves it empty; the next
    // one does.
    EXPECT_EQ(crtError(EAGAIN), QuandleError("crt", EAGAIN, ""));
    EXPECT_EQ(crtError(EAGAIN).text(), "");
}

TEST(QuandleError, ErrnoNeverPosesAsTheNamedBrokenPipe) {
    // The test rests on this clash of numbers: 109 is an errno and also the code of
    // brokenPipeError. Where ETOOMANYREFS had another value the rest would prove nothing, hence
    // ASSERT.
    ASSERT_EQ(ETOOMANYREFS, 109);
    QuandleError tooMany = osError(ETOOMANYREFS);
    // 109 comes out as 100000 + 109. With the same module "os" and a plain 109 the two errors
    // would compare equal.
    EXPECT_EQ(tooMany.code(), 100109);
    EXPECT_NE(tooMany, brokenPipeError());
    EXPECT_EQ(brokenPipeError(), QuandleError("os", 109, "broken pipe"));
    EXPECT_EQ(brokenPipeError().text(), "broken pipe");
    EXPECT_EQ(osAbortedError().code(), 995);
    EXPECT_EQ(osAbortedError().module(), "os");
}

struct EntryCase {
    QuandleError entry;
    const char* module;
    int32_t code;
    const char* text;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.module << ' ' << c.code; }

class CatalogueEntries : public testing::TestWithParam<EntryCase> {};

// Module and text must match to the character, including blanks, brackets and spelling, so tidying
// a catalogue string breaks a row here.
TEST_P(CatalogueEntries, AreKeptVerbatim) {
    const EntryCase& c = GetParam();
    EXPECT_EQ(c.entry.module(), c.module);
    EXPECT_EQ(c.entry.code(), c.code);
    EXPECT_EQ(c.entry.text(), c.text);
}

// An index into a catalogue is not its code in general: osFileCatalogue()[12] has code 12, but
// memManagerCatalogue()[0] has code 1, and the last of the 16 OSFile entries has code 100.
INSTANTIATE_TEST_SUITE_P(
    Layer, CatalogueEntries,
    testing::Values(EntryCase{osThreadError(OSThreadErr::Ok), "OSThread", 0, ""},
                    EntryCase{osThreadError(OSThreadErr::AllRunning), "OSThread", 1, "all available threads are running"},
                    EntryCase{osThreadError(OSThreadErr::ShuttingDown), "OSThread", 2, "shutting down"},
                    EntryCase{osThreadError(OSThreadErr::NotRunning), "OSThread", 5, "thread is not running"},
                    EntryCase{osThreadError(OSThreadErr::StatusError), "OSThread", 8, "status error)"},
                    EntryCase{osThreadError(OSThreadErr::InvalidPriority), "OSThread", 9, "invalid priority error)"},
                    EntryCase{internalError(InternalErr::InvalidName), "internal", 256, "invalid name"},
                    EntryCase{internalError(InternalErr::InvalidFunction), "internal", 261, "invalid function"},
                    EntryCase{osFileCatalogue().back(), "OSFile", 100, "open fail error( see osfile)"},
                    EntryCase{osFileCatalogue()[12], "OSFile", 12, "DasD is not supported"},
                    EntryCase{memManagerCatalogue()[0], "MemManager ", 1, " Not enough memory to allocate"},
                    EntryCase{sharedMemoryCatalogue()[2], "Shared Memory Error", 3, "Size doesn't mutch with name"},
                    EntryCase{sharedMemoryCatalogue()[3], "Shared Memory Error", 4, "Instatiation is already in use"}));

TEST(Catalogues, HaveEveryEntry) {
    EXPECT_EQ(osFileCatalogue().size(), 16u);
    EXPECT_EQ(memManagerCatalogue().size(), 3u);
    EXPECT_EQ(sharedMemoryCatalogue().size(), 4u);
    // The code-0 entry of a catalogue is "no error" like any other.
    EXPECT_FALSE(osFileCatalogue()[0].failed());
}

struct AppendCase {
    int32_t value;
    int width;
    char fill;
    bool hex;
    const char* appended;
};

void PrintTo(const AppendCase& c, std::ostream* os) {
    *os << c.value << (c.hex ? " in hex" : "") << ", width " << c.width << ", fill '" << c.fill << "'";
}

class AppendNumber : public testing::TestWithParam<AppendCase> {};

// The leading "x" shows that existing text is kept, and the address comparison that the caller's
// own string is returned, which allows chained calls.
TEST_P(AppendNumber, FillsOnTheLeftAndNeverCuts) {
    const AppendCase& c = GetParam();
    std::string text = "x";
    EXPECT_EQ(&appendNumber(text, c.value, c.width, c.fill, c.hex), &text);
    EXPECT_EQ(text, std::string("x") + c.appended);
}

// The width is a minimum and counts the sign: -5 in width 4 gets two blanks, while 123 in width 2
// keeps its three digits.
INSTANTIATE_TEST_SUITE_P(Examples, AppendNumber,
                         testing::Values(AppendCase{7, 2, ' ', false, " 7"}, AppendCase{123, 2, ' ', false, "123"},
                                         AppendCase{-5, 4, ' ', false, "  -5"}, AppendCase{255, 0, ' ', true, "ff"},
                                         AppendCase{12, 4, '0', false, "0012"}));

// Leading blanks and a sign are accepted and reading stops at the first other character. Without
// digits the result is 0, and a number too large for 64 bits stops at INT64_MAX.
TEST(StringHelpers, LeadingNumberReadsLikeAtol) {
    EXPECT_EQ(leadingNumber("3x"), 3);
    EXPECT_EQ(leadingNumber("  42"), 42);
    EXPECT_EQ(leadingNumber("-7"), -7);
    EXPECT_EQ(leadingNumber("x3"), 0);
    EXPECT_EQ(leadingNumber(""), 0);
    EXPECT_EQ(leadingNumber("99999999999999999999999"), INT64_MAX);
}

}  // namespace
