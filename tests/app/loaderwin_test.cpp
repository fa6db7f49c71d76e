// The busy notice: made hidden on first reference, ended by closing, painted before its caller's work.
#include "app/loaderwin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "platform/texts.h"
#include "support/waitfor.h"

namespace {

const QString kRecolouring = QStringLiteral("Re-applying colors to text...");

// Every notice among the application's windows, closed ones that still await deletion included.
int noticeWindows() {
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<LoaderWin *>(w)) ++n;
    return n;
}

void deleteClosedWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class LoaderWinTest : public ::testing::Test {
  protected:
    void SetUp() override { sonaro::texts::setLanguage("en"); }
    void TearDown() override {
        LoaderWin::closeIfOpen();
        deleteClosedWindows();
        sonaro::texts::setLanguage("");
    }
};

TEST_F(LoaderWinTest, FirstReferenceMakesOneHiddenNoticeSayingLoadingSong) {
    EXPECT_FALSE(LoaderWin::isOpen());
    EXPECT_EQ(noticeWindows(), 0) << "asking whether one is open makes none";

    LoaderWin *w = LoaderWin::instance();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(LoaderWin::isOpen());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->contentSize(), QSize(299, 64));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint)) << "no title bar, so no buttons";
    ASSERT_NE(w->StaticText1(), nullptr);
    EXPECT_EQ(w->StaticText1()->text(), "Loading song...");
    EXPECT_EQ(w->StaticText1()->rect(), QRect(28, 12, 192, 20));
    EXPECT_TRUE(w->StaticText1()->isVisibleTo(w));

    EXPECT_EQ(LoaderWin::instance(), w) << "later references reach the same notice";
    EXPECT_EQ(noticeWindows(), 1);
}

TEST_F(LoaderWinTest, ClosingEndsTheNoticeAndTheNextOneSaysLoadingSongAgain) {
    // The colour refresh puts its own text in, shows, paints and closes.
    LoaderWin *w = LoaderWin::instance();
    w->StaticText1()->setText(kRecolouring);
    w->show();
    w->refresh();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->StaticText1()->text(), kRecolouring);
    w->close();
    EXPECT_FALSE(LoaderWin::isOpen()) << "closed at once, before Qt gets round to deleting it";
    deleteClosedWindows();
    EXPECT_EQ(noticeWindows(), 0);

    // The next load gets a fresh notice with the creation text.
    LoaderWin *next = LoaderWin::instance();
    EXPECT_FALSE(next->isVisible());
    EXPECT_EQ(next->StaticText1()->text(), "Loading song...");
    EXPECT_EQ(noticeWindows(), 1);
}

// What the window list and a screen reader call the notice is in the language of its text.
TEST_F(LoaderWinTest, TitleAndTextAreInTheLanguageInUse) {
    const struct {
        const char *language;
        QString title, text;
    } cases[] = {
        {"en", "Untitled", "Loading song..."},
        {"it", "Senza titolo", "Caricamento del brano..."},
    };
    for (const auto &c : cases) {
        sonaro::texts::setLanguage(QString::fromLatin1(c.language));
        LoaderWin *w = LoaderWin::instance();
        EXPECT_EQ(w->title(), c.title) << c.language;
        EXPECT_EQ(w->StaticText1()->text(), c.text) << c.language;
        w->close();
        deleteClosedWindows();
    }
}

TEST_F(LoaderWinTest, ClosingWhenNoneIsOpenLeavesNoWindowBehind) {
    LoaderWin::closeIfOpen();
    EXPECT_EQ(noticeWindows(), 0);
    EXPECT_FALSE(LoaderWin::isOpen());

    // Closing through a reference of the class makes one only to end it.
    LoaderWin::instance()->close();
    EXPECT_FALSE(LoaderWin::isOpen());
    deleteClosedWindows();
    EXPECT_EQ(noticeWindows(), 0);
}

TEST_F(LoaderWinTest, RefreshPutsTheTextOnScreenWithoutRunningTimers) {
    LoaderWin *w = LoaderWin::instance();
    w->show();
    // A timer already due when the notice is painted must wait for the event loop.
    bool fired = false;
    QTimer due;
    due.setSingleShot(true);
    due.setInterval(1);
    QObject::connect(&due, &QTimer::timeout, [&fired] { fired = true; });
    due.start();
    QThread::msleep(10);

    w->refresh();
    EXPECT_FALSE(fired);
    ASSERT_TRUE(w->windowHandle() && w->windowHandle()->isExposed());
    // What the screen holds for the notice, read back from the window system.
    const QImage shot = w->screen()->grabWindow(w->winId()).toImage();
    ASSERT_FALSE(shot.isNull()) << "nothing of the notice reached the screen";
    const QRect textArea = w->StaticText1()->rect().intersected(shot.rect());
    int dark = 0;
    for (int y = textArea.top(); y <= textArea.bottom(); ++y)
        for (int x = textArea.left(); x <= textArea.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 96) ++dark;
    EXPECT_GT(dark, 20) << "the text is not drawn";

    ASSERT_EVENTUALLY(fired);
}

TEST_F(LoaderWinTest, StaysAboveTheActiveWindowAndAsksForNoKeyboard) {
    QWidget main;
    main.setWindowTitle("main");
    main.resize(300, 200);
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_EQ(QApplication::activeWindow(), &main);

    LoaderWin *w = LoaderWin::instance();
    w->show();
    w->refresh();
    // What the window manager is told: keep it above that window, never give it the keyboard.
    EXPECT_EQ(w->windowHandle()->transientParent(), main.windowHandle());
    EXPECT_TRUE(w->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    w->close();
    deleteClosedWindows();
}

}  // namespace
