// libFuzzer target for the score engine: the parser, the tag checks, colouring, the status
// line and the clean-up on arbitrary bytes. Build and run with scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/mplayer.h"
#include "engine/scoreengine.h"
#include "engine/textutil.h"

namespace {
struct Host : ParseHost {
    bool debugMode() const override { return true; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string s(reinterpret_cast<const char *>(data), size);
    mPlayer p;
    Host host;
    p.setRingToneText(s, &host);
    p.setRingToneText("x:d=4,o=5,b=120:" + s, nullptr);
    std::u32string u = text::toU32(s);
    tagColorRuns(u);
    int caret = u.empty() ? 0 : static_cast<int>(data[0] % (u.size() + 1));
    noteBarStatus(u, caret, 0, false, false, "Bar: ", "Note: ");
    cleanScore(u, caret);
    return 0;
}
