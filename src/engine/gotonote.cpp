#include "engine/mplayer.h"
#include "engine/scorewindow.h"
#include "engine/textutil.h"

void mPlayer::goToNote(int n, const std::u32string &find, bool highlight, ScoreWindow &win) {
    ScoreField &f = win.scoreField();
    const std::u32string all = f.text();
    const int p = f.selStart();
    if (n < 1 || p < 0 || p > static_cast<int>(all.size())) return;
    auto pieces = text::split(std::u32string_view(all).substr(p), U',');
    if (static_cast<int>(pieces.size()) < n) return;

    std::u32string k(pieces[n - 1]);
    k.push_back(U',');
    size_t upTo = 0;  // length of the text from the caret to the end of token n, its comma included
    for (int i = 0; i < n; ++i) upTo += pieces[i].size() + 1;

    const bool force = win.forceHighlight();
    if (!highlight || force) {
        size_t bar = k.find(text::kBar);
        if (bar != std::u32string::npos) k.erase(bar, 1);
    }
    const int tokenStart = p + static_cast<int>(upTo) - static_cast<int>(k.size());
    f.setSelStart(tokenStart);
    if (highlight && force) f.setSelLength(static_cast<int>(k.size()) - 1);
    if (!highlight) {
        // The member is searched from the character before the caret on; when it is not
        // there, the caret simply stays at the token's start.
        size_t from = tokenStart > 0 ? static_cast<size_t>(tokenStart - 1) : 0;
        size_t at = find.empty() ? std::u32string::npos : all.find(find, from);
        if (at != std::u32string::npos) {
            f.setSelStart(static_cast<int>(at));
            f.setSelLength(static_cast<int>(find.size()));
        }
    }
    f.setScrollPosition(f.lineNumAtCharPos(f.selStart()));
    win.startTimerResult();
}
