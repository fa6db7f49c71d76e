// The unsaved-changes mark of a window, as the window system shows it in the title.
#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>

#include "app/tidbits.h"

namespace {

// The title as the window system gets it: Qt puts "*" in place of "[*]" while the window is marked.
QString shownTitle(QWidget &w) {
    return w.windowHandle() ? w.windowHandle()->title() : QString();
}

TEST(WindowMark, MarksAndUnmarksTheTitle) {
    struct Case {
        const char *title;   // as the window had it
        const char *marked;  // shown with the mark
        const char *plain;   // shown without it
    };
    const Case cases[] = {
        {"Song.txt[*]", "Song.txt*", "Song.txt"},
        // A title without the placeholder still shows the mark.
        {"Untitled", "Untitled*", "Untitled"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        QWidget w;
        w.setWindowTitle(QString::fromUtf8(c.title));
        w.winId();
        tidbits::setWindowModified(&w, true);
        EXPECT_TRUE(w.isWindowModified());
        EXPECT_EQ(shownTitle(w), c.marked);
        // Marked twice, cleared once: unmarked.
        tidbits::setWindowModified(&w, true);
        tidbits::setWindowModified(&w, false);
        EXPECT_FALSE(w.isWindowModified());
        EXPECT_EQ(shownTitle(w), c.plain);
    }
}

TEST(WindowMark, AControlMarksItsWindow) {
    QWidget w;
    w.setWindowTitle("Song[*]");
    auto *field = new QWidget(&w);
    w.winId();
    tidbits::setWindowModified(field, true);
    EXPECT_TRUE(w.isWindowModified());
    EXPECT_EQ(shownTitle(w), "Song*");
    tidbits::setWindowModified(nullptr, true);  // no window: nothing happens
}

}  // namespace
