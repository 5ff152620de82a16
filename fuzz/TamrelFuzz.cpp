// tamrel.def and documents: any definition loads or is refused; any text
// classifies; the full build and the append step give the same blocks up to
// the first block the full build closes at a line of category 2 (which the
// append step does not close), blocks without definition aside.

#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <tuple>

#include "FuzzSupport.h"
#include "lang/TamrelFileContent.h"
#include "lang/TamrelIds.h"
#include "lang/TamrelLine.h"
#include "lang/TamrelParser.h"

namespace {

// The definition is loaded on the first call and the parser is kept for the rest of the process,
// so later inputs don't pay for reading the file again. It is handed out as const because those
// inputs share it.
const CTamrelParser& shippedParser() {
    static const CTamrelParser* parser = [] {
        auto* p = new CTamrelParser;
        if (!p->Load(QM_SOURCE_DIR "/src/app/data/tamrel.def"))
            fuzz::fail(__FILE__, __LINE__, "the shipped tamrel.def loads");
        return p;
    }();
    return *parser;
}

using Span = std::tuple<int, int, std::string>;

// Begin, end and name in one tuple, so that a single comparison covers all three.
Span spanOf(const CTamrelBlock& block) { return {block.GetBeginIndex(), block.GetEndIndex(), block.GetName()}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::unique_ptr<CTamrelParser> own;
    if (in.ConsumeBool()) {
        own = std::make_unique<CTamrelParser>();
        // The result of Load is ignored on purpose: after a refusal the same parser object still
        // goes through the build and append steps below.
        own->Load(fuzz::putFile("tamrel.def", in.ConsumeRandomLengthString(2048)));
    }
    const CTamrelParser& parser = own ? *own : shippedParser();
    const std::vector<std::string> lines = fuzz::splitLines(in.ConsumeRemainingBytesAsString());

    CTamrelFileContent built;
    built.Build(parser, lang::StringListSource(lines));
    CTamrelFileContent appended;
    for (size_t i = 0; i < lines.size(); ++i) {
        bool added = false;
        CTamrelBlock* block = appended.Append(parser, static_cast<int>(i), lines[i], &added);
        QM_FUZZ_CHECK(block == appended.GetLastBlock(), "the append step answers the last block");
        // This line stands apart from both contents: it is made from the raw text only to run
        // classification and prompt stripping, and its result is not compared.
        CTamrelLine received(&parser, static_cast<int>(i), lines[i]);
        received.StripPrompt();
    }

    std::vector<const CTamrelBlock*> validAppended;
    for (auto pos = appended.GetHeadPosition(); pos;)
        if (const CTamrelBlock* block = appended.GetNext(pos); block->IsValid())
            validAppended.push_back(block);
    // Index i walks validAppended in step with the blocks of the full build, which works only
    // because blocks without definition were filtered out above.
    size_t i = 0;
    bool closedEarly = false;
    for (auto pos = built.GetHeadPosition(); pos; ++i) {
        const CTamrelBlock* block = built.GetNext(pos);
        QM_FUZZ_CHECK(block->IsValid(), "the full build adds valid blocks only");
        block->GetUploadCommand();
        QM_FUZZ_CHECK(i < validAppended.size(), "the append step has every block of the full build");
        const bool closedByLine = block->GetEndLine().HasCategory(ReservedCategoryId::BlockEnd);
        if (closedByLine) {
            QM_FUZZ_CHECK(validAppended[i]->GetBeginIndex() == block->GetBeginIndex() &&
                              validAppended[i]->GetName() == block->GetName(),
                          "a block closed by its line begins alike");
            closedEarly = true;
            break;
        }
        QM_FUZZ_CHECK(spanOf(*validAppended[i]) == spanOf(*block), "full build and append step agree");
    }
    // Without an early close, i equals the number of blocks in the full build, so a surplus
    // appended block shows here. With no lines both sides are 0.
    QM_FUZZ_CHECK(closedEarly || validAppended.size() == i, "the append step has no further block");
    return 0;
}
