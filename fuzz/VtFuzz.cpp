// The terminal engine on whatever a station sends, in every emulation: the
// cursor stays on the screen, the screen text keeps its size, and the
// stream cut into pieces leaves the screen and the replies it leaves whole.
// The first byte picks the emulation and the screen width, the second the
// size of the pieces.

#include <algorithm>
#include <iterator>

#include "FuzzSupport.h"
#include "platform/vt/core/Core.h"

namespace {

struct Terminal {
    explicit Terminal(uint8_t setup) : core(24, (setup & 0x80) ? 132 : 80, 30) {
        static const int kEmulations[] = {vt::prop::Tty,        vt::prop::Vt52,       vt::prop::Vt100,
                                          vt::prop::Vt220_7Bit, vt::prop::Vt220_8Bit, vt::prop::Vt320_7Bit,
                                          vt::prop::Vt320_8Bit};
        core.setProperty(kEmulations[(setup & 0x7F) % std::size(kEmulations)], 1);
        core.setProperty(vt::prop::LineCallback, 1);
        core.setText(vt::prop::Answerback, "ANSWER");
        vt::CoreCallbacks callbacks;
        callbacks.user = this;
        callbacks.sendToHost = [](void* user, const std::string& bytes) { static_cast<Terminal*>(user)->sent += bytes; };
        callbacks.line = [](void* user, const std::string& text) { static_cast<Terminal*>(user)->lines += text; };
        core.setCallbacks(callbacks);
    }

    vt::Core core;
    std::string sent;
    std::string lines;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    Terminal whole(data[0]);
    Terminal pieces(data[0]);
    const size_t piece = 1 + data[1] % 64;
    data += 2;
    size -= 2;

    whole.core.write(data, size);
    for (size_t at = 0; at < size; at += piece)
        pieces.core.write(data + at, std::min(piece, size - at));

    const vt::Core& core = whole.core;
    QM_FUZZ_CHECK(core.getProperty(vt::prop::CursorRow) >= 1 && core.getProperty(vt::prop::CursorRow) <= 24,
                  "the cursor row is on the screen");
    QM_FUZZ_CHECK(core.getProperty(vt::prop::CursorColumn) >= 1 &&
                      core.getProperty(vt::prop::CursorColumn) <= core.getProperty(vt::prop::Columns),
                  "the cursor column is on the screen");
    const std::string text = core.screenText();
    QM_FUZZ_CHECK(int64_t(text.size()) == core.screenTextLength(), "the screen text has its size");
    QM_FUZZ_CHECK(text == pieces.core.screenText(), "pieces leave the screen the whole stream leaves");
    QM_FUZZ_CHECK(whole.sent == pieces.sent, "pieces give the replies the whole stream gives");
    QM_FUZZ_CHECK(whole.lines == pieces.lines, "pieces complete the lines the whole stream completes");
    return 0;
}
