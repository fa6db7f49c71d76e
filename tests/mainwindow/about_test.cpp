// The About box: its lines from the version information, the link, and how it closes.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QUrl>

#include "mainwindow/mainwin.h"
#include "shell/aboutbox.h"
#include "shell/app.h"
#include "shell/appcommands.h"
#include "shell/helppage.h"

namespace {

// The fixture sets this object as the http and https URL handler, so link clicks are recorded here
// instead of opening a browser. The slot is found by its name "take", so it must stay a public
// slot with that name.
class AboutUrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    void take(const QUrl &url) { urls << url; }
};

struct Case {
    const char *given, *expected;
};

// Only one trailing ".app" is removed ("Twice.app.app" keeps one). Each "&" is doubled so the
// label shows a literal ampersand instead of treating it as a mnemonic.
TEST(AboutBoxLines, NameLineDropsTheFirstAppAndDoublesAmpersands) {
    for (const Case &c : {Case{"Sonaro.app", "Sonaro"}, Case{"Sonaro", "Sonaro"},
                          Case{"Rock & Roll.app", "Rock && Roll"}, Case{"Twice.app.app", "Twice.app"}})
        EXPECT_EQ(aboutDialog::nameLine(QString::fromUtf8(c.given)), QString::fromUtf8(c.expected))
            << c.given;
}

// The owner is the text after "<version>, " up to the next comma. The second case shows that only
// the double space after the year shrinks to one space. Input with no comma, or too short to hold
// an owner, gives an empty line.
TEST(AboutBoxLines, OwnerLineFromTheLongVersion) {
    for (const Case &c : {Case{"2.1.0, © 2009 Example Owner", "© 2009 Example Owner"},
                          Case{"2.1.0, © 2009  Example  Owner", "© 2009 Example  Owner"},
                          Case{"2.1.0, © 2009 Owner, more", "© 2009 Owner"},
                          // Too short to hold an owner, or no owner field at all: no line.
                          Case{"2.1.0, ©", ""}, Case{"2.1.0,abc", ""}, Case{"2.1.0", ""}, Case{"", ""}})
        EXPECT_EQ(aboutDialog::setCopyright(QString::fromUtf8(c.given)), QString::fromUtf8(c.expected))
            << c.given;
}

// Every test starts from a known version and from captured URLs. TearDown closes any box still
// open and clears the version, so the next test's showAbout builds a fresh box.
class AboutBox : public ::testing::Test {
  protected:
    void SetUp() override {
        AppVersion v;
        v.major = 2;
        v.minor = 1;
        v.shortVersion = QStringLiteral("2.1.0");
        v.longVersion = QStringLiteral("2.1.0, © 2009 Example Owner");
        v.displayName = QStringLiteral("Rock & Roll.app");
        AppVersion::setCurrent(v);
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "take");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "take");
    }
    void TearDown() override {
        if (aboutDialog *box = aboutDialog::existing()) box->close();
        // Handles the close right away so the box is gone before the handlers are removed.
        QCoreApplication::processEvents();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        AppVersion::setCurrent(std::nullopt);
    }
    AboutUrlCatcher catcher;
};

TEST_F(AboutBox, ShowsNameVersionAndOwner) {
    aboutDialog *box = aboutDialog::showAbout();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    // The lines come from displayName (with "&" doubled), from "Version: " plus shortVersion, and
    // from the owner taken out of longVersion.
    EXPECT_EQ(box->Statics(0)->text(), QStringLiteral("Rock && Roll"));
    EXPECT_EQ(box->Statics(1)->text(), QStringLiteral("Version: 2.1.0"));
    EXPECT_EQ(box->Statics(2)->text(), QStringLiteral("© 2009 Example Owner"));
    EXPECT_EQ(box->Canvas1()->backdrop() != nullptr, true);

    // The doubled "&" is shown single: the line looks like a label that says "Rock & Roll".
    sonaro::StaticText *name = box->Statics(0);
    // A plain QLabel with the same font, palette, alignment and geometry must draw exactly the
    // same pixels, which proves that "&&" is drawn as a single "&".
    QLabel plain(QStringLiteral("Rock & Roll"), box->content());
    plain.setFont(name->font());
    plain.setPalette(name->palette());
    plain.setAlignment(name->alignment());
    plain.setGeometry(name->geometry());
    EXPECT_EQ(name->grab().toImage(), plain.grab().toImage());

    // A second call returns the box that is already open instead of making a new one.
    EXPECT_EQ(aboutDialog::showAbout(), box);  // one box at a time
}

TEST_F(AboutBox, TheLinkOpensOnlyWhenReleasedOverIt) {
    aboutDialog *box = aboutDialog::showAbout();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    sonaro::StaticText *link = box->Statics(3);
    const QPoint inside = link->QLabel::rect().center();
    // A press and a release inside the link send kTheUrl once, over https, and the link text is
    // blue (0x0000FF).
    QTest::mousePress(link, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(link, Qt::LeftButton, {}, inside);
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl(aboutDialog::kTheUrl()));
    EXPECT_EQ(catcher.urls[0].scheme(), QStringLiteral("https"));
    EXPECT_EQ(link->textColor(), sonaro::Rgb{0x0000FF});

    QTest::mousePress(link, Qt::LeftButton, {}, inside);
    // If the button is released outside the link, no URL is sent.
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(inside.x(), -30));  // let go above it
    EXPECT_EQ(catcher.urls.size(), 1);

    // The other lines are no link.
    QTest::mouseClick(box->Statics(1), Qt::LeftButton);
    EXPECT_EQ(catcher.urls.size(), 1);
}

TEST_F(AboutBox, EscAndCloseWindowCloseIt) {
    // QPointer turns null if closing deletes the box, so the checks work whether the box is hidden
    // or destroyed. Key A must not close it.
    QPointer<aboutDialog> box = aboutDialog::showAbout();
    QTest::keyClick(box, Qt::Key_A);
    EXPECT_TRUE(box && box->isVisible());
    QTest::keyClick(box, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!box || !box->isVisible());

    box = aboutDialog::showAbout();
    EXPECT_TRUE(box->runMenuHandler(QStringLiteral("_fileClose_Action"), -1));
    // Closing may delete the box later with deleteLater; flushing the deferred deletes lets
    // existing() report nullptr.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!box || !box->isVisible());
    EXPECT_EQ(aboutDialog::existing(), nullptr);
}

// The About item is the application's: it opens the box from the main window's menu and returns
// with the box open.
TEST_F(AboutBox, TheMenuItemOpensTheBox) {
    // The About command is registered at the application level, so the main window's own menu
    // handler refuses it, while triggering the "appleM" menu action still opens the box. The
    // window is deleted at the end so no main window leaks into later tests.
    AppCommands commands;
    registerHelpCommands(commands);
    QPointer<mainWin> w = mainWin::instance();
    App::setUpNewWindow(*w);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_FALSE(w->runMenuHandler(QStringLiteral("_appleM_Action"), -1));  // no window handles it
    QAction *about = w->menuBar()->findChild<QAction *>(QStringLiteral("appleM"));
    ASSERT_NE(about, nullptr);
    about->trigger();
    ASSERT_NE(aboutDialog::existing(), nullptr);
    EXPECT_TRUE(aboutDialog::existing()->isVisible());
    delete w.data();
}

}  // namespace

#include "about_test.moc"
