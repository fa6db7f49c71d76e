// The help page: written afresh into the private folder once a run, opened through the desktop,
// never through a file or link that someone put there; the help keys.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "app/tidbits.h"
#include "documents/favoriteswin.h"
#include "mainwindow/mainwin.h"
#include "shell/app.h"
#include "shell/appcommands.h"
#include "shell/helppage.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"

namespace {

using sonaro::writeFile;

// Takes the URLs the program hands to the desktop, so that nothing opens.
class HelpUrlCatcher : public QObject {
    Q_OBJECT
  public:
    // Every URL handed over for the file scheme, in order; the tests count them to see how often
    // the page was opened.
    QList<QUrl> urls;
  public slots:
    // This must be a slot because QDesktopServices calls the handler method by its name, which is
    // why the class has Q_OBJECT and the file includes its moc output.
    void take(const QUrl &url) { urls << url; }
};

// Gives an empty array when the file cannot be opened, so a missing page and an empty one read the
// same.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class HelpPageTest : public ::testing::Test {
  protected:
    // Points XDG_RUNTIME_DIR at a fresh temporary folder, so the help folder and page are made
    // under it and each test starts with none; the old value is kept for TearDown.
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        HelpPage::forget();
        // From here on, opening any file URL through QDesktopServices goes to catcher.take instead
        // of the desktop.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "take");
    }
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        HelpPage::forget();
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    }
    QString folder() const { return runtime.path() + QStringLiteral("/containerSonaro"); }
    QString page() const { return folder() + QStringLiteral("/Sonaro Help.html"); }

    QTemporaryDir runtime;
    QByteArray oldRuntime;
    HelpUrlCatcher catcher;
    sonaro::ScopedScriptedDialogs dialogs;
};

TEST_F(HelpPageTest, FirstRequestWritesThePageOnceAndOpensIt) {
    ASSERT_EQ(HelpPage::filePath(), page());
    ASSERT_TRUE(App::showHelp());
    const QByteArray bytes = readAll(page());
    EXPECT_TRUE(
        bytes.startsWith("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                         "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\r"));
    // The page uses carriage returns alone as line ends, as the expected opening, which ends with
    // one, shows.
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_EQ(bytes, App::kHelpTxt().toUtf8());
    // The contents list, then the sections, in their order.
    qsizetype last = bytes.indexOf("Table of contents");
    ASSERT_GE(last, 0);
    for (const char *id : {"What", "Creating", "Loading", "Archive", "Showing"}) {
        const qsizetype at = bytes.indexOf(QByteArray("<a class=\"head_red a\" id=\"") + id + "\">");
        EXPECT_GT(at, last) << id;
        EXPECT_TRUE(bytes.contains(QByteArray("<li><a href=\"#") + id + "\">")) << id;
        last = at;
    }
    // lstat looks at the folder itself, not at what a link there points to; only its owner may
    // read, write or enter it (0700).
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(page()));

    // A second request opens the same file without writing it again.
    ASSERT_EQ(::stat(QFile::encodeName(page()).constData(), &st), 0);
    const ino_t first = st.st_ino;
    ASSERT_TRUE(App::showHelp());
    ASSERT_EQ(::stat(QFile::encodeName(page()).constData(), &st), 0);
    // The same inode shows the file was not replaced by a new one; the handler count still rises
    // to 2, so the page was opened again.
    EXPECT_EQ(st.st_ino, first);
    EXPECT_EQ(catcher.urls.size(), 2);
}

TEST_F(HelpPageTest, AFilePlantedBeforehandIsReplacedByThePage) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    // An existing page with other contents must be overwritten, not opened as it is.
    ASSERT_TRUE(writeFile(page(), "<html><script>planted</script></html>"));
    ASSERT_TRUE(App::showHelp());
    EXPECT_EQ(readAll(page()), App::kHelpTxt().toUtf8());
    EXPECT_EQ(catcher.urls.size(), 1);
}

TEST_F(HelpPageTest, ALinkPlantedAtThePageIsReplacedNotFollowed) {
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + QStringLiteral("/victim.txt");
    ASSERT_TRUE(writeFile(target, "keep me"));
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(QFile::link(target, page()));
    ASSERT_TRUE(App::showHelp());
    EXPECT_EQ(readAll(target), QByteArray("keep me"));
    struct stat st {};
    // lstat again, so S_ISREG confirms that the link itself was replaced by a regular file.
    ASSERT_EQ(::lstat(QFile::encodeName(page()).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(readAll(page()), App::kHelpTxt().toUtf8());
}

// Where the folder or the page cannot be ours, nothing is written there and nothing is opened.
TEST_F(HelpPageTest, AFolderOrPageThatCannotBeOursStopsCleanly) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder()));  // the folder is a link
    EXPECT_FALSE(App::showHelp());
    // Hidden is included so that not even a dot file may have been written through the link.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // Removes only the link, which clears the way for the next case to make a real folder.
    ASSERT_TRUE(QFile::remove(folder()));

    ASSERT_TRUE(QDir().mkpath(page()));  // a folder where the page goes
    EXPECT_FALSE(App::showHelp());
    // Any file left in the folder by the failed attempt, hidden ones too, would show up here.
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());  // no leftovers
    EXPECT_TRUE(catcher.urls.isEmpty());
    // Each refusal is said, naming the folder.
    ASSERT_EQ(dialogs->messages.size(), 2u);
    for (const auto &m : dialogs->messages) {
        EXPECT_EQ(m.message, "The help page could not be shown.");
        EXPECT_TRUE(m.explanation.endsWith(folder())) << m.explanation.toStdString();
    }
}

// The Archive Manager adds nothing itself: the page says what its buttons do and where folders are
// added.
TEST_F(HelpPageTest, TheArchiveSectionSaysWhatTheManagerDoes) {
    const QString page = App::kHelpTxt();
    const qsizetype from = page.indexOf(QStringLiteral("id=\"Archive\""));
    ASSERT_GE(from, 0);
    // The section runs from the Archive anchor to the first closing paragraph tag after it.
    const QString section = page.mid(from, page.indexOf(QStringLiteral("</p>"), from) - from);
    EXPECT_FALSE(section.contains(QStringLiteral("adds folders"))) << section.toStdString();
    for (const QString &said : {FavoritesWin::kOpenArk(), QStringLiteral("file manager"),
                                QStringLiteral("removes"), QStringLiteral("add songs and folders")})
        EXPECT_TRUE(section.contains(said)) << said.toStdString();
}

// With nothing on the desktop to show a web page, the request is not taken for done.
TEST_F(HelpPageTest, WithNoBrowserTheUserIsTold) {
    // Drops the catcher so the request goes through the real QDesktopServices, with PATH pointing
    // at an empty folder and the desktop variables unset.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QTemporaryDir emptyPath;
    const QByteArray oldPath = qgetenv("PATH"), oldDesktop = qgetenv("XDG_CURRENT_DESKTOP"),
                     oldSession = qgetenv("DESKTOP_SESSION");
    qputenv("PATH", QFile::encodeName(emptyPath.path()));
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("DESKTOP_SESSION");
    // The result is kept so the environment is put back before any check runs; a failed ASSERT
    // cannot then leave the process with the emptied PATH.
    const bool shown = App::showHelp();
    qputenv("PATH", oldPath);
    qputenv("XDG_CURRENT_DESKTOP", oldDesktop);
    qputenv("DESKTOP_SESSION", oldSession);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(QFileInfo(page()).isFile()) << "the page is written all the same";
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message, "The help page could not be shown.");
    EXPECT_TRUE(dialogs->messages[0].explanation.endsWith(page()));
}

// removeWritten deletes the page it wrote, and deletes the folder only once nothing else is in it:
// first with a stranger's file beside the page, then with the page alone.
TEST_F(HelpPageTest, QuittingRemovesOnlyWhatSonaroWrote) {
    ASSERT_TRUE(App::showHelp());
    ASSERT_TRUE(writeFile(folder() + QStringLiteral("/notes.txt"), "someone's"));
    HelpPage::removeWritten();
    EXPECT_FALSE(QFile::exists(page()));
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/notes.txt")));

    ASSERT_TRUE(QFile::remove(folder() + QStringLiteral("/notes.txt")));
    ASSERT_TRUE(App::showHelp());
    HelpPage::removeWritten();
    EXPECT_FALSE(QFileInfo::exists(folder()));

    // A page replaced by something else after it was written is no longer Sonaro's to remove.
    ASSERT_TRUE(App::showHelp());
    // Removing the page and writing anew gives a different file at the same path, with other
    // contents.
    ASSERT_TRUE(QFile::remove(page()));
    ASSERT_TRUE(writeFile(page(), "another program's"));
    HelpPage::removeWritten();
    EXPECT_EQ(readAll(page()), QByteArray("another program's"));
}

// One help-key case: name labels the test, key and modifiers are pressed in the score field, and
// opens says whether the page should be shown.
struct HelpKey {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool opens;
};

// GoogleTest calls this to print a parameter in failure messages, so a case shows as its name
// instead of raw bytes.
void PrintTo(const HelpKey &k, std::ostream *os) {
    *os << k.name;
}

// Reuses HelpPageTest's temporary folder and URL catcher for each key case.
class HelpKeys : public HelpPageTest, public ::testing::WithParamInterface<HelpKey> {};

TEST_P(HelpKeys, OpenThePageFromTheScore) {
    AppCommands commands;
    registerHelpCommands(commands);
    QPointer<mainWin> w = mainWin::instance();
    App::setUpNewWindow(*w);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QCoreApplication::processEvents();
    QTest::keyClick(w->EditField1(), GetParam().key, GetParam().modifiers);
    QCoreApplication::processEvents();
    EXPECT_EQ(catcher.urls.size(), GetParam().opens ? 1 : 0);
    // The page exists only when the key opened it, since SetUp gave each test an empty runtime
    // folder.
    EXPECT_EQ(QFile::exists(page()), GetParam().opens);
    delete w.data();
}

// The last argument names each instance after its name field; GoogleTest accepts only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Keys, HelpKeys,
                         ::testing::Values(HelpKey{"F1", Qt::Key_F1, Qt::NoModifier, true},
                                           HelpKey{"CtrlSlash", Qt::Key_Slash, Qt::ControlModifier, true},
                                           HelpKey{"SlashAlone", Qt::Key_Slash, Qt::NoModifier, false},
                                           HelpKey{"CtrlQuestion", Qt::Key_Question, Qt::ControlModifier,
                                                   true}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

#include "help_test.moc"
