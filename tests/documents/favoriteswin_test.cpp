// The Archive Manager on real folders in a temporary place: what the list shows, stepping into
// folders, the removal question, exactly what Remove takes from the disk (links as links, folders
// whole, refusals kept and reported), Open Archive and the test folders, the keys, and what a
// screen reader is told.
#include "documents/favoriteswin.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "app/pictures.h"
#include "app/tidbits.h"
#include "documents/favoriteslist.h"
#include "documents/preferences.h"
#include "documents/recording.h"
#include "mainwindow/mainwin.h"
#include "platform/texts.h"
#include "shell/app.h"
#include "support/scopedenv.h"
#include "support/scripteddialogs.h"

// Failures show texts as text.
[[maybe_unused]] static void PrintTo(const QString &s, std::ostream *os) {
    *os << "«" << s.toStdString() << "»";
}

// Catches what Open Archive hands to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    // Each URL handed to open, in arrival order; the test compares it with a one-element list to
    // prove the Archive was handed over exactly once.
    QList<QUrl> urls;
  public slots:
    // QDesktopServices calls the slot named when the handler is registered ("open") with the URL
    // it was asked to open; here it is only recorded.
    void open(const QUrl &url) { urls << url; }
};

namespace {

using sonaro::ScopedEnv;

// Every test gets a fresh temporary root, with HOME and the XDG folders pointed inside it, the
// Archive folders made there, and the main window shown. TearDown closes any manager still open,
// drops any deleter a test installed, and deletes the window, in that order.
class Manager : public ::testing::Test {
  protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before anything is made if the temporary root could not
        // be created.
        ASSERT_TRUE(root.isValid());
        const QDir base(root.path());
        // Nothing here reaches the user's own home or Archive.
        env.emplace_back(
            std::make_unique<ScopedEnv>("HOME", base.filePath(QStringLiteral("home")).toLocal8Bit()));
        // Each variable gets a lower-cased folder of its own name under the root, e.g.
        // XDG_CONFIG_HOME becomes <root>/xdg_config_home; the ScopedEnv objects live in env for
        // the whole test.
        for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            env.emplace_back(std::make_unique<ScopedEnv>(
                var, base.filePath(QString::fromLatin1(var).toLower()).toLocal8Bit()));
        // Runs only after the environment is redirected, so the folders it makes land under the
        // temporary root.
        ASSERT_TRUE(prefsfile::makeFolders());
        archive = prefsfile::archiveFolder();
        // Checks that the Archive path follows the redirected environment; every removal a test
        // triggers then stays inside the temporary root.
        ASSERT_TRUE(archive.startsWith(root.path()));
        w = mainWin::instance();
        App::setUpNewWindow(*w);
        w->show();
    }
    void TearDown() override {
        // Closing the window here means the next test starts with current() null, even if this one
        // failed with the manager open.
        if (FavoritesWin *f = FavoritesWin::current()) f->close();
        // Tests that log or refuse removals install their own deleter; clearing it keeps that
        // behaviour from reaching later tests.
        FavoritesWin::setDeleter({});
        delete w;
    }

    // "a/b.qo4c" a file, "dir/" a folder, "x -> y" a link to y (y relative to the temporary root).
    void make(const QString &spec, const QByteArray &content = "Tune:d=4,o=5,b=120:c") {
        const QDir base(archive);
        if (spec.contains(QStringLiteral(" -> "))) {
            const QStringList link = spec.split(QStringLiteral(" -> "));
            // The link's parent folder is made first, so "F/inner -> Keep" works even when F does
            // not exist yet.
            ASSERT_TRUE(base.mkpath(QFileInfo(base.filePath(link[0])).path()));
            ASSERT_TRUE(QFile::link(QDir(root.path()).filePath(link[1]), base.filePath(link[0])))
                << spec.toStdString();
            return;
        }
        // A trailing slash makes an empty folder and no file.
        if (spec.endsWith(QLatin1Char('/'))) {
            ASSERT_TRUE(base.mkpath(spec)) << spec.toStdString();
            return;
        }
        // Parent folders are made first, so "A/B/deep.qo4c" also creates A and A/B.
        ASSERT_TRUE(base.mkpath(QFileInfo(base.filePath(spec)).path()));
        QFile f(base.filePath(spec));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << spec.toStdString();
        f.write(content);
    }
    // A folder of files outside the Archive, for links to point to.
    void makeOutside(const QStringList &files) {
        // Each file holds its own relative path as text, e.g. "Keep/sub/two.txt" holds exactly
        // those bytes, which lets a test prove later that a target was left untouched.
        for (const QString &file : files) {
            const QString path = QDir(root.path()).filePath(file);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(file.toUtf8());
        }
    }
    // Every item below a folder, links not followed, as sorted relative paths.
    static QStringList tree(const QString &folder) {
        QStringList items;
        // Hidden and system entries are included so dot files and dangling links count. Without
        // FollowSymlinks, a link to a folder is listed but never walked into.
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) items << QDir(folder).relativeFilePath(it.next());
        // Sorted, so comparisons do not depend on the order the file system returns.
        items.sort();
        return items;
    }
    static QByteArray contents(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    FavoritesWin *openManager() {
        // EXPECT and not ASSERT, because gtest's fatal assertions are only allowed in functions
        // returning void; a failure here returns whatever current() holds, possibly null.
        EXPECT_TRUE(w->runMenuHandler(QStringLiteral("_extraOpen_Action"), -1));
        FavoritesWin *f = FavoritesWin::current();
        EXPECT_NE(f, nullptr);
        return f;
    }
    // Needs an open manager: it goes through current() with no null check.
    FavoritesList *list() const { return FavoritesWin::current()->ListBox1(); }
    // The rows as "name:kind", top to bottom.
    QString rows() const {
        QStringList r;
        for (int i = 0; i < list()->listCount(); ++i)
            r << list()->cell(i) + QLatin1Char(':') + QString::number(list()->kind(i));
        return r.join(QStringLiteral(", "));
    }
    // The popup's path rows plus the current index, e.g. "Sonaro Archive, A @1" means A is shown;
    // " @-1" means no rows and no current one.
    QString popupRows() const {
        const sonaro::PopupMenu *p = FavoritesWin::current()->PopupMenu1();
        QStringList r;
        for (int i = 0; i < p->listCount(); ++i) r << p->list(i);
        return r.join(QStringLiteral(", ")) + QStringLiteral(" @") + QString::number(p->listIndex());
    }
    // Returns the first row with that exact text. An unknown name records a failure and gives -1.
    int rowOf(const QString &name) const {
        for (int i = 0; i < list()->listCount(); ++i)
            if (list()->cell(i) == name) return i;
        ADD_FAILURE() << "no row " << name.toStdString();
        return -1;
    }
    // The selection is cleared first, so only the named rows end up selected; an empty list leaves
    // nothing selected.
    void select(const QStringList &names) {
        list()->clearSelection();
        for (const QString &n : names) list()->setSelected(rowOf(n), true);
    }
    // Answers the removal question with `answer`.
    void remove(const QStringList &names, sonaro::Answer answer = sonaro::Answer::Action) {
        select(names);
        ASSERT_TRUE(FavoritesWin::current()->PushButton2()->isEnabled());
        // The assertion above stops here if Remove is disabled, so no answer is left queued for a
        // later dialog.
        dialogs->answers.push_back(answer);
        QTest::mouseClick(FavoritesWin::current()->PushButton2(), Qt::LeftButton);
    }
    // Clicks at the centre of the row's rectangle, so the double-click lands on that row and not
    // on whatever row is current.
    void doubleClick(const QString &name) {
        list()->clearSelection();
        const QRect r = list()->visualItemRect(list()->item(rowOf(name)));
        // A click selects the row, the second click of the pair is the double-click.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Texts of every message shown since the last clear, in order; tests clear dialogs->messages
    // to count only what follows.
    QStringList messages() {
        QStringList m;
        for (const auto &spec : dialogs->messages) m << spec.message;
        return m;
    }
    // The "?" dialog's alternate button carries the test-folder caption (checked further down), so
    // queuing Alternate runs the test folders.
    void runTestFolders() {
        dialogs->answers.push_back(sonaro::Answer::Alternate);
        QTest::mouseClick(FavoritesWin::current()->BevelButton3(), Qt::LeftButton);
    }

    QTemporaryDir root;
    std::vector<std::unique_ptr<ScopedEnv>> env;
    // Records each message shown, the window it was shown on, and hands out the queued answers in
    // order.
    sonaro::ScopedScriptedDialogs dialogs;
    QString archive;
    mainWin *w = nullptr;
};

TEST_F(Manager, ListsTheVisibleEntriesOfTheArchiveWithTheirKindsAndIcons) {
    makeOutside({QStringLiteral("Away Folder/in.qo4c"), QStringLiteral("out/Target Song.qo4c")});
    // A hidden entry is left out, a name without an extension still counts as a song, folders keep
    // their full name even with ".qo4c", and a dangling link keeps its own name.
    for (const char *item :
         {"Song.qo4c", "notes.txt", "a.qo4c/", "tuneqo4c", ".hidden", "Empty/", "Linked -> Away Folder",
          "alias.txt -> out/Target Song.qo4c", "Gone.qo4c -> nowhere"})
        make(QString::fromUtf8(item));
    FavoritesWin *f = openManager();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(messages().isEmpty());
    // Right after opening, the popup holds only the Archive itself, as its current row.
    EXPECT_EQ(popupRows(), QStringLiteral("Sonaro Archive @0"));
    // A link shows its target's name; a dangling one shows its own, so that it can still go.
    EXPECT_EQ(rows(), QStringLiteral("a.qo4c:1, Away Folder:1, Empty:1, Gone:0, notes:2, Song:0, "
                                     "Target Song:2, tuneqo4c:0"));
    // Each row's icon and the path it is tagged with. The tag is the entry in the Archive, so
    // removing a link row removes the link and not its target.
    const struct {
        const char *row;
        const sonaro::Picture *icon;
        const char *entry;  // the row's entry: a link is kept as itself
    } cases[] = {
        {"Song", picFile(), "Song.qo4c"},    {"notes", picFile2(), "notes.txt"},
        {"a.qo4c", picFld(), "a.qo4c"},      {"tuneqo4c", picFile(), "tuneqo4c"},
        {"Away Folder", picFld(), "Linked"}, {"Target Song", picFile2(), "alias.txt"},
        {"Gone", picFile(), "Gone.qo4c"},
    };
    for (const auto &c : cases) {
        const int row = rowOf(QString::fromUtf8(c.row));
        EXPECT_EQ(f->rowIcon(row), c.icon) << c.row;
        EXPECT_EQ(list()->rowTag(row), QDir(archive).filePath(QString::fromUtf8(c.entry))) << c.row;
    }
    // Without this check a null folder icon would make the folder rows above match any other null
    // icon.
    EXPECT_NE(picFld(), nullptr);
    // Nothing is selected on opening, so Remove starts disabled.
    EXPECT_FALSE(f->PushButton2()->isEnabled());
}

TEST_F(Manager, ASelectedRowsNameIsWhiteAndTheIconStandsBeforeIt) {
    make(QStringLiteral("Song.qo4c"));
    FavoritesWin *f = openManager();
    // One transparent 200x20 image takes both paints; the colour argument is both read and
    // written.
    QImage image(200, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter g(&image);
    const QColor plain = Qt::black;
    for (bool selected : {false, true}) {
        list()->setSelected(0, selected);
        QColor colour = plain;
        EXPECT_FALSE(f->ListBox1_CellTextPaint(g, 0, QRect(0, 0, 200, 20), colour));
        EXPECT_EQ(colour, selected ? QColor(Qt::white) : plain) << selected;
    }
    g.end();
    // The song icon, at the cell's left edge and centred in its height.
    const QImage &icon = picFile()->image;
    // The icon is centred vertically in the 20-pixel cell: a 16-pixel icon would sit at (20 - 16)
    // / 2 = 2.
    const int top = (20 - icon.height()) / 2;
    EXPECT_EQ(image.copy(0, top, icon.width(), icon.height()),
              icon.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST_F(Manager, ALongNameStaysWholeInItsRowAndIsShownCut) {
    // 120 x's in the middle make the name far wider than the list, so only the shown text is cut.
    const QString longName = QStringLiteral("A very long song title ") + QString(120, QLatin1Char('x')) +
                             QStringLiteral(" and its end");
    make(longName + QStringLiteral(".qo4c"));
    openManager();
    ASSERT_EQ(list()->listCount(), 1);
    EXPECT_EQ(list()->cell(0), longName);
    const QString shown = list()->shownText(0);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("A very"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("its end"))) << shown.toStdString();
    // The cut is made in the middle with an ellipsis (U+2026), so both the start and the end of
    // the name stay readable.
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    // The shortened text must fit inside the visible width of the list.
    EXPECT_LT(list()->fontMetrics().horizontalAdvance(shown), list()->viewport()->width());
}

TEST_F(Manager, SelectingARowEnablesRemoveAndClearingDisablesIt) {
    make(QStringLiteral("One.qo4c"));
    make(QStringLiteral("Two.qo4c"));
    FavoritesWin *f = openManager();
    select({QStringLiteral("One")});
    EXPECT_TRUE(f->PushButton2()->isEnabled());
    list()->clearSelection();
    EXPECT_FALSE(f->PushButton2()->isEnabled());
}

TEST_F(Manager, TheMenuCommandOpensOneWindow) {
    FavoritesWin *f = openManager();
    // The window keeps the title and content size it was given, and every named control is bound.
    EXPECT_EQ(f->title(), tidbits::kAManager());
    EXPECT_EQ(f->contentSize(), QSize(352, 456));
    EXPECT_TRUE(f->unboundNames().isEmpty()) << f->unboundNames().join(QLatin1Char(' ')).toStdString();
    // The menu command a second time brings back the same window instead of making another.
    EXPECT_EQ(openManager(), f);
    // Close clears current(), so the next command makes a new window.
    QTest::mouseClick(f->PushButton3(), Qt::LeftButton);
    EXPECT_EQ(FavoritesWin::current(), nullptr);
}

// A screen reader is told of each row what its icon shows, and the "?" button by what it gives.
TEST_F(Manager, AScreenReaderTellsAFolderFromASongAndNamesTheHelpButton) {
    makeOutside({QStringLiteral("Away/in.qo4c")});
    for (const char *item : {"Song.qo4c", "notes.txt", "Folder/", "Linked -> Away"})
        make(QString::fromUtf8(item));
    FavoritesWin *f = openManager();
    // The list shows itself as a table, and each row's first cell carries the name and a
    // description of its icon.
    QAccessibleInterface *rowsRead = QAccessible::queryAccessibleInterface(list());
    ASSERT_NE(rowsRead, nullptr);
    ASSERT_NE(rowsRead->tableInterface(), nullptr);
    const struct {
        const char *row;
        QString said;
    } cases[] = {{"Song", FavoritesWin::kSongRow()},
                 {"notes", FavoritesWin::kOtherFileRow()},
                 {"Folder", FavoritesWin::kFolderName()},
                 {"Away", FavoritesWin::kFolderName()}};
    for (const auto &c : cases) {
        QAccessibleInterface *cell = rowsRead->tableInterface()->cellAt(rowOf(QString::fromUtf8(c.row)), 0);
        ASSERT_NE(cell, nullptr) << c.row;
        EXPECT_EQ(cell->text(QAccessible::Name), QString::fromUtf8(c.row));
        EXPECT_EQ(cell->text(QAccessible::Description), c.said) << c.row;
    }
    // Without this check, equal texts would let a song row pass as a folder row.
    EXPECT_NE(FavoritesWin::kSongRow(), FavoritesWin::kFolderName());
    QAccessibleInterface *help = QAccessible::queryAccessibleInterface(f->BevelButton3());
    EXPECT_EQ(help->text(QAccessible::Name), QStringLiteral("Help"));
    // The spoken name and the visible caption differ: a reader says "Help" while the face shows
    // "?".
    EXPECT_EQ(f->BevelButton3()->caption(), QStringLiteral("?")) << "the face keeps its sign";
}

// Return and Enter on a selected folder open it, as a double-click does (with its messages); on a
// song they do nothing. Esc closes the window, as Close does.
TEST_F(Manager, ReturnOrEnterOpenTheSelectedFolderAndEscCloses) {
    for (const char *item : {"A/B/deep.qo4c", "A/song.qo4c", "top.qo4c", "C/"}) make(QString::fromUtf8(item));
    FavoritesWin *f = openManager();
    // Key clicks only reach the list once its window is active and the list has focus.
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    list()->setFocus();
    select({QStringLiteral("top")});
    QTest::keyClick(list(), Qt::Key_Return);
    // Return on a song leaves the path as it was.
    EXPECT_EQ(popupRows(), QStringLiteral("Sonaro Archive @0")) << "a song is not opened here";
    select({QStringLiteral("A")});
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(popupRows(), QStringLiteral("Sonaro Archive, A @1"));
    EXPECT_EQ(rows(), QStringLiteral("B:1, song:0"));
    select({QStringLiteral("B")});
    // With the keypad modifier, this is the keypad's Enter key rather than Return.
    QTest::keyClick(list(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(popupRows(), QStringLiteral("Sonaro Archive, A, B @2"));
    EXPECT_EQ(rows(), QStringLiteral("deep:0"));
    // Two folders: the double-click's message, and no step.
    f->PopupMenu1()->setListIndex(0);
    select({QStringLiteral("A"), QStringLiteral("C")});
    // With two rows selected, Return shows the same message as a double-click and does not step;
    // the popup index stays 0.
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(messages(), QStringList{FavoritesWin::kSelSingle()});
    EXPECT_EQ(popupRows(), QStringLiteral("Sonaro Archive, A, B @0"));

    QTest::keyClick(list(), Qt::Key_Escape);
    EXPECT_EQ(FavoritesWin::current(), nullptr);
}

TEST_F(Manager, AMissingArchiveIsSaidWhenTheWindowOpens) {
    // The Archive is gone before the window opens, so the listing finds no folder.
    ASSERT_TRUE(QDir(archive).removeRecursively());
    openManager();
    EXPECT_EQ(messages(), QStringList{FavoritesWin::kNoArk()});
    // With no Archive, the popup has no rows and no current index, and the list is empty.
    EXPECT_EQ(popupRows(), QStringLiteral(" @-1"));
    EXPECT_EQ(list()->listCount(), 0);
}

TEST_F(Manager, DoubleClickingAFolderStepsInAndAVisitedFolderGetsNoSecondRow) {
    makeOutside({QStringLiteral("Away/x.qo4c")});
    for (const char *item : {"A/B/deep.qo4c", "A/song.qo4c", "Link -> Away"}) make(QString::fromUtf8(item));
    openManager();
    doubleClick(QStringLiteral("A"));
    EXPECT_EQ(popupRows(), QStringLiteral("Sonaro Archive, A @1"));
    EXPECT_EQ(rows(), QStringLiteral("B:1, song:0"));
    doubleClick(QStringLiteral("B"));
    EXPECT_EQ(popupRows(), QStringLiteral("Sonaro Archive, A, B @2"));
    EXPECT_EQ(rows(), QStringLiteral("deep:0"));

    // Back to the Archive and into A again: its row is selected, none is added.
    FavoritesWin::current()->PopupMenu1()->setListIndex(0);
    // Entering A again from the Archive only moves the index to A's existing row; B stays after it
    // and no duplicate row is added.
    doubleClick(QStringLiteral("A"));
    EXPECT_EQ(popupRows(), QStringLiteral("Sonaro Archive, A, B @1"));
    EXPECT_EQ(rows(), QStringLiteral("B:1, song:0"));

    // A link of a folder is not stepped into.
    FavoritesWin::current()->PopupMenu1()->setListIndex(0);
    // The link row shows its target's name "Away"; a double-click gives the link message and
    // leaves the index at 0.
    doubleClick(QStringLiteral("Away"));
    EXPECT_EQ(messages(), QStringList{FavoritesWin::kAlias()});
    EXPECT_EQ(popupRows(), QStringLiteral("Sonaro Archive, A, B @0"));
}

TEST_F(Manager, DoubleClickingWithSeveralRowsAsksForOneFolder) {
    // The two messages share their English words: a table of its own tells them apart.
    QTemporaryDir tables;
    // A tab-separated table of key and text, so each message can be matched by its own word
    // instead of the shared English.
    QFile table(QDir(tables.path()).filePath(QStringLiteral("xx.tsv")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("FavoritesWin.kSelSingle\tsingle\nFavoritesWin.kReduceFld\treduce\n");
    table.close();
    sonaro::texts::setTableFolder(tables.path());
    sonaro::texts::setLanguage(QStringLiteral("xx"));

    for (const char *item : {"a.qo4c", "B/", "c.txt", "D/"}) make(QString::fromUtf8(item));
    openManager();
    // Each selection and the message its double-click gives; the selection is never changed by it.
    const struct {
        QStringList selected;
        const char *message;  // "" for none
    } cases[] = {
        {{QStringLiteral("B"), QStringLiteral("c")}, "single"},  // the current row, the upper one, a folder
        {{QStringLiteral("a"), QStringLiteral("D")}, "reduce"},  // a file, with a folder among the rows
        {{QStringLiteral("a"), QStringLiteral("c")}, ""},        // files only
        {{QStringLiteral("c")}, ""},                             // a file alone is not opened here
        {{}, ""},
    };
    for (const auto &c : cases) {
        dialogs->messages.clear();
        select(c.selected);
        // Called directly rather than by mouse, so the multiple selection set above is what the
        // handler sees.
        FavoritesWin::current()->ListBox1_DoubleClick();
        EXPECT_EQ(messages().join(QLatin1Char('|')), QString::fromUtf8(c.message))
            << c.selected.join(',').toStdString();
        EXPECT_EQ(list()->selCount(), c.selected.size());
    }
    // The built-in table and language are restored so later tests compare against the usual texts.
    sonaro::texts::setTableFolder(QStringLiteral(":/texts"));
    sonaro::texts::setLanguage(QString());
    // None of the cases stepped into a folder, so the Archive is still the current row.
    EXPECT_EQ(popupRows(), QStringLiteral("Sonaro Archive @0"));
}

TEST_F(Manager, RemoveAsksOnceInTheSingularOrThePluralAndCancelRemovesNothing) {
    for (const char *item : {"a.qo4c", "B/in.qo4c", "c.txt"}) make(QString::fromUtf8(item));
    // A snapshot of the disk before anything happens, to prove that Cancel leaves it as it was.
    const QStringList before = tree(archive);
    openManager();
    const struct {
        QStringList selected;
        QString message, explanation;
    } cases[] = {
        {{QStringLiteral("B")}, FavoritesWin::kRemWarnOne(), FavoritesWin::kOnceOne()},
        {{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("c")},
         FavoritesWin::kRemWarn(),
         FavoritesWin::kOnceAll()},
    };
    for (const auto &c : cases) {
        dialogs->messages.clear();
        remove(c.selected, sonaro::Answer::Cancel);
        // Exactly one message per case: the question. Cancel brings no follow-up.
        ASSERT_EQ(dialogs->messages.size(), 1u);
        const sonaro::MessageSpec &ask = dialogs->messages[0];
        EXPECT_EQ(ask.message, c.message);
        EXPECT_EQ(ask.explanation, c.explanation);
        EXPECT_EQ(ask.icon, 1);
        EXPECT_EQ(ask.actionCaption, FavoritesWin::kRemove());
        EXPECT_TRUE(ask.cancelVisible);
        EXPECT_EQ(ask.cancelCaption, tidbits::kCancel());
        EXPECT_FALSE(ask.alternateVisible);
        // The question is attached to the manager window itself.
        EXPECT_EQ(dialogs->parents[0], FavoritesWin::current());
        EXPECT_EQ(tree(archive), before);
        EXPECT_EQ(rows(), QStringLiteral("a:0, B:1, c:2"));
    }
}

TEST_F(Manager, RemoveTakesFoldersFirstBottomUpThenTheFilesInTheSameOrder) {
    for (const char *item :
         {"a.qo4c", "B/sub/x.qo4c", "B/.hid", "B/f.qo4c", "c.txt", "D/d.txt", "e.qo4c", "keep.qo4c"})
        make(QString::fromUtf8(item));
    QStringList log;
    const QDir base(archive);
    // The first function removes files, the second folders; each logs the path relative to the
    // Archive and then really removes it.
    FavoritesWin::setDeleter({[&](const QString &p) {
                                  log << QStringLiteral("file ") + base.relativeFilePath(p);
                                  return QFile::remove(p);
                              },
                              [&](const QString &p) {
                                  log << QStringLiteral("folder ") + base.relativeFilePath(p);
                                  return QDir().rmdir(p);
                              }});
    openManager();
    // Five rows go and keep.qo4c stays: two folders, one with a nested folder and a hidden file,
    // and three files.
    remove({QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("c"), QStringLiteral("D"),
            QStringLiteral("e")});
    // D and B as the walk meets them from the bottom up, each emptied depth-first (its subfolders at
    // once, its files after); then the files of the rows, again from the bottom up.
    const QStringList walk{QStringLiteral("file D/d.txt"), QStringLiteral("folder D"),
                           QStringLiteral("file B/sub/x.qo4c"), QStringLiteral("folder B/sub")};
    // Guards the slices below: the full log is 10 entries, 4 for the walk, 2 for B's files and 4
    // for the rest.
    ASSERT_GE(log.size(), 9);
    EXPECT_EQ(log.mid(0, 4), walk);
    // The order of B's own files is not fixed, so they are sorted before comparing.
    QStringList bFiles = log.mid(4, 2);
    bFiles.sort();
    EXPECT_EQ(bFiles, (QStringList{QStringLiteral("file B/.hid"), QStringLiteral("file B/f.qo4c")}));
    // After B itself, the file rows go bottom up: e, then c, then a.
    EXPECT_EQ(log.mid(6), (QStringList{QStringLiteral("folder B"), QStringLiteral("file e.qo4c"),
                                       QStringLiteral("file c.txt"), QStringLiteral("file a.qo4c")}));
    // Only the row that was not selected remains on disk and in the list.
    EXPECT_EQ(tree(archive), QStringList{QStringLiteral("keep.qo4c")});
    EXPECT_EQ(rows(), QStringLiteral("keep:0"));
    EXPECT_EQ(popupRows(), QStringLiteral("Sonaro Archive @0"));
    EXPECT_EQ(messages().size(), 1);  // the question alone
}

TEST_F(Manager, ALinkIsRemovedAsALinkAndWhatItPointsToStaysWhole) {
    makeOutside({QStringLiteral("Keep/one.qo4c"), QStringLiteral("Keep/sub/two.txt"),
                 QStringLiteral("Keep/.dot"), QStringLiteral("loose.qo4c")});
    const QString keep = QDir(root.path()).filePath(QStringLiteral("Keep"));
    const QStringList kept = tree(keep);
    // The four entries are .dot, one.qo4c, sub and sub/two.txt.
    ASSERT_EQ(kept.size(), 4);
    // A link row, a link to a file, and a folder that holds a link to the same folder.
    for (const char *item : {"Linked -> Keep", "Song.qo4c -> loose.qo4c", "F/inner -> Keep", "F/own.qo4c"})
        make(QString::fromUtf8(item));
    openManager();
    // The link rows are named after their targets, "Keep" and "loose", not after the links.
    remove({QStringLiteral("Keep"), QStringLiteral("loose"), QStringLiteral("F")});
    // The Archive is empty, including the link inside F, while the folder it points to keeps every
    // entry and its contents.
    EXPECT_EQ(tree(archive), QStringList());
    EXPECT_EQ(tree(keep), kept);
    EXPECT_EQ(contents(QDir(keep).filePath(QStringLiteral("sub/two.txt"))), QByteArray("Keep/sub/two.txt"));
    EXPECT_TRUE(QFileInfo::exists(QDir(root.path()).filePath(QStringLiteral("loose.qo4c"))));
    EXPECT_EQ(list()->listCount(), 0);
}

TEST_F(Manager, AFileInAReadOnlyFolderKeepsItsRowAndTheErrorIsSaid) {
    // Root ignores folder permissions, so the removal would go through and the test would prove
    // nothing.
    if (geteuid() == 0) GTEST_SKIP() << "running as root: folder permissions do not stop a removal";
    for (const char *item : {"RO/x.qo4c", "RO/y.qo4c", "Locked/Inner/z.qo4c"}) make(QString::fromUtf8(item));
    const QString ro = QDir(archive).filePath(QStringLiteral("RO"));
    const QString inner = QDir(archive).filePath(QStringLiteral("Locked/Inner"));
    // Owner read and execute without write: the folder can be listed and entered, but nothing
    // inside it can be removed.
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner;
    const auto writable = readOnly | QFile::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(ro, readOnly));
    ASSERT_TRUE(QFile::setPermissions(inner, readOnly));
    openManager();
    // A folder row that cannot be emptied whole.
    remove({QStringLiteral("Locked")});
    // Locked stays because Inner cannot be emptied, and the file inside Inner is still on disk.
    EXPECT_EQ(rows(), QStringLiteral("Locked:1, RO:1"));
    EXPECT_TRUE(QFileInfo::exists(QDir(inner).filePath(QStringLiteral("z.qo4c"))));
    // A file row in a folder that refuses.
    doubleClick(QStringLiteral("RO"));
    // Cleared so the indexes below refer to this removal only: [0] is the question, [1] the error.
    dialogs->messages.clear();
    dialogs->parents.clear();
    remove({QStringLiteral("x")});
    // Permissions are restored before the assertion below can end the test, so the temporary root
    // can still be cleared.
    QFile::setPermissions(ro, writable);
    QFile::setPermissions(inner, writable);
    EXPECT_TRUE(QFileInfo::exists(QDir(ro).filePath(QStringLiteral("x.qo4c"))));
    EXPECT_EQ(rows(), QStringLiteral("x:0, y:0"));
    ASSERT_EQ(messages().size(), 2);
    EXPECT_EQ(messages()[1], QStringLiteral("Error deleting files and folders."));
    // Unlike the question, the error box has no parent window.
    EXPECT_EQ(dialogs->parents[1], nullptr);  // a box of its own, not a sheet
    EXPECT_EQ(dialogs->messages[1].icon, 1);
}

TEST_F(Manager, RowsWhoseEntriesTheSystemRefusesStayAndTheOthersGo) {
    // The file system refuses one file: its row stays, and so does the folder row that holds another.
    for (const char *item : {"a.qo4c", "held.qo4c", "Box/held.qo4c", "Box/Sub/s.qo4c", "z.qo4c"})
        make(QString::fromUtf8(item));
    // Any path ending in held.qo4c is refused; && stops before QFile::remove, so those files are
    // never touched. Only a file deleter is given.
    FavoritesWin::setDeleter(
        {[](const QString &p) { return !p.endsWith(QStringLiteral("held.qo4c")) && QFile::remove(p); }, {}});
    openManager();
    remove({QStringLiteral("a"), QStringLiteral("Box"), QStringLiteral("held"), QStringLiteral("z")});
    // a and z go; held stays, and Box stays because it still holds a refused file.
    EXPECT_EQ(rows(), QStringLiteral("Box:1, held:0"));
    // The folder's subfolder went; the folder stays with the file that was refused.
    EXPECT_EQ(tree(archive), (QStringList{QStringLiteral("Box"), QStringLiteral("Box/held.qo4c"),
                                          QStringLiteral("held.qo4c")}));
    // The question, then one error for the whole removal.
    EXPECT_EQ(messages().size(), 2);
    EXPECT_EQ(messages().last(), QStringLiteral("Error deleting files and folders."));
}

TEST_F(Manager, OpenArchiveHandsTheFolderToTheFileManagerAndCloses) {
    UrlCatcher catcher;
    // file: URLs now go to the catcher's open slot instead of the desktop, so no real file manager
    // starts.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    FavoritesWin *f = openManager();
    // Missing: said, and the window stays.
    ASSERT_TRUE(QDir().rename(archive, archive + QStringLiteral(" moved")));
    QTest::mouseClick(f->PushButton1(), Qt::LeftButton);
    EXPECT_EQ(messages(), QStringList{FavoritesWin::kNoArk()});
    EXPECT_EQ(FavoritesWin::current(), f);
    EXPECT_TRUE(catcher.urls.isEmpty());
    ASSERT_TRUE(QDir().rename(archive + QStringLiteral(" moved"), archive));
    QTest::mouseClick(f->PushButton1(), Qt::LeftButton);
    // The handler is removed before the checks, so a failure cannot leave it in place for later
    // tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(archive)});
    EXPECT_EQ(FavoritesWin::current(), nullptr);
}

// Nothing on the desktop takes a folder: said, with the folder's path, and the window stays.
TEST_F(Manager, OpenArchiveWithNoFileManagerSaysSoWithTheFolder) {
    // Reports failure for every launch and records each page asked for, as if no program on the
    // desktop could open a folder.
    struct NoFileManager : recording::Launcher {
        QList<QUrl> asked;
        bool start(const QString &) override { return false; }
        bool openPage(const QUrl &page) override {
            asked << page;
            return false;
        }
    };
    auto fake = std::make_unique<NoFileManager>();
    NoFileManager *launcher = fake.get();
    // installLauncher returns the launcher it replaces; it is put back right after the click,
    // before any check can end the test.
    std::unique_ptr<recording::Launcher> previous = recording::installLauncher(std::move(fake));
    FavoritesWin *f = openManager();
    QTest::mouseClick(f->PushButton1(), Qt::LeftButton);
    const QList<QUrl> asked = launcher->asked;
    recording::installLauncher(std::move(previous));
    EXPECT_EQ(asked, QList<QUrl>{QUrl::fromLocalFile(archive)});
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message, FavoritesWin::kArkNotOpened());
    // The explanation is the no-file-manager text, a space, then the Archive path.
    EXPECT_EQ(dialogs->messages[0].explanation, FavoritesWin::kNoFileManager() + QLatin1Char(' ') + archive);
    EXPECT_EQ(FavoritesWin::current(), f);
}

TEST_F(Manager, FoldersRemovedMeanwhileLeaveThePopupWhenThePointerComes) {
    make(QStringLiteral("A/B/x.qo4c"));
    openManager();
    doubleClick(QStringLiteral("A"));
    doubleClick(QStringLiteral("B"));
    FavoritesWin::current()->PopupMenu1()->setListIndex(0);
    // A/B is removed behind the window's back while the Archive is shown and A and B are still
    // popup rows.
    ASSERT_TRUE(QDir(QDir(archive).filePath(QStringLiteral("A/B"))).removeRecursively());
    // When the pointer enters the popup, the rows whose folders no longer exist are dropped,
    // leaving the Archive and A.
    FavoritesWin::current()->PopupMenu1_MouseEnter();
    EXPECT_EQ(popupRows(), QStringLiteral("Sonaro Archive, A @0"));
}

// ---- the test folders ----

const QStringList kTestTree{
    QStringLiteral("Test File.qo4c"),
    QStringLiteral("Test Folder"),
    QStringLiteral("Test Folder/Test File.qo4c"),
    QStringLiteral("Test Folder/Test Folder 1"),
    QStringLiteral("Test Folder/Test Folder 1/Test File.qo4c"),
    QStringLiteral("Test Folder/Test Folder 1/Test Folder 2"),
    QStringLiteral("Test Folder/Test Folder 1/Test Folder 2/Test File.qo4c"),
};

TEST_F(Manager, TestFoldersMakeTheTreeOnceAndAgainWhatWasRemoved) {
    openManager();
    // The "?" dialog's Close makes nothing.
    QTest::mouseClick(FavoritesWin::current()->BevelButton3(), Qt::LeftButton);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    const sonaro::MessageSpec &help = dialogs->messages[0];
    EXPECT_EQ(help.message, FavoritesWin::kAdvisable());
    EXPECT_EQ(help.explanation, FavoritesWin::kOpenExpl());
    EXPECT_EQ(help.actionCaption, FavoritesWin::kkClose());
    EXPECT_TRUE(help.alternateVisible);
    EXPECT_EQ(help.alternateCaption, FavoritesWin::kTestFld());
    EXPECT_FALSE(help.cancelVisible);
    // Choosing Close in the "?" dialog leaves the Archive empty.
    EXPECT_EQ(tree(archive), QStringList());

    runTestFolders();
    EXPECT_EQ(tree(archive), kTestTree);
    for (const QString &item : kTestTree.filter(QStringLiteral(".qo4c")))
        EXPECT_EQ(contents(QDir(archive).filePath(item)), QByteArray("Test:d=4,o=5,b=92:c,d,e,f,g"))
            << item.toStdString();
    // 27 is the length of "Test:d=4,o=5,b=92:c,d,e,f,g" (5 + 4 + 4 + 5 + 9), with no line ending.
    EXPECT_EQ(QFileInfo(QDir(archive).filePath(kTestTree[0])).size(), 27);
    EXPECT_EQ(rows(), QStringLiteral("Test File:0, Test Folder:1"));
    // After making the folders, the window shows the Archive from the top, with its two rows.
    EXPECT_EQ(popupRows(), QStringLiteral("Sonaro Archive @0"));

    // Again: nothing new, and a song edited meanwhile keeps what it holds.
    const QString edited = QDir(archive).filePath(QStringLiteral("Test Folder/Test File.qo4c"));
    {
        QFile f(edited);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("Mine:d=4,o=5,b=92:a");
    }
    // Run from inside Test Folder, the test folders still bring the window back to the Archive at
    // index 0.
    doubleClick(QStringLiteral("Test Folder"));
    runTestFolders();
    EXPECT_EQ(tree(archive), kTestTree);
    // A song that already exists is not written again, so the edit survives.
    EXPECT_EQ(contents(edited), QByteArray("Mine:d=4,o=5,b=92:a"));
    EXPECT_EQ(popupRows(), QStringLiteral("Sonaro Archive @0"));

    // Test Folder 1 removed in the Archive Manager comes back whole.
    doubleClick(QStringLiteral("Test Folder"));
    // Removing Test Folder 1 leaves only the first three entries of the tree.
    remove({QStringLiteral("Test Folder 1")});
    EXPECT_EQ(tree(archive), kTestTree.mid(0, 3));
    runTestFolders();
    EXPECT_EQ(tree(archive), kTestTree);
    EXPECT_EQ(contents(edited), QByteArray("Mine:d=4,o=5,b=92:a"));
    // The song rebuilt inside the recreated folders holds the usual test tune.
    EXPECT_EQ(contents(QDir(archive).filePath(kTestTree[6])), QByteArray("Test:d=4,o=5,b=92:c,d,e,f,g"));
    EXPECT_EQ(messages().filter(QStringLiteral("cannot be made")), QStringList());
}

TEST_F(Manager, ATestFolderNameThatIsNoFolderStopsTheTestFoldersWithAMessage) {
    makeOutside({QStringLiteral("Outside/keep.txt")});
    const struct {
        const char *what;
        const char *item;
    } cases[] = {
        {"a file", "Test Folder"},
        {"a link that leads out of the Archive", "Test Folder -> Outside"},
        {"a file one level down", "Test Folder/Test Folder 1"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(QDir(archive).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(archive));
        make(QString::fromUtf8(c.item), "mine");
        const QStringList before = tree(archive);
        // The Archive name of the blocker: the part before " -> ", e.g. "Test Folder -> Outside"
        // gives "Test Folder".
        const QString blocked = QString::fromUtf8(c.item).section(QStringLiteral(" -> "), 0, 0);
        QString why;
        // Returns false and fills why with the not-a-folder text naming the blocking path.
        EXPECT_FALSE(FavoritesCommand::setTestFld(&why)) << c.what;
        EXPECT_EQ(why, FavoritesWin::kNotFolder().arg(blocked)) << c.what;
        // Only the test songs of the levels above it were made; the item itself is as it was.
        for (const QString &item : tree(archive))
            EXPECT_TRUE(before.contains(item) || item.endsWith(QStringLiteral("Test File.qo4c"))) << c.what;
        EXPECT_TRUE(QFileInfo(QDir(archive).filePath(QStringLiteral("Test File.qo4c"))).isFile()) << c.what;
        // A link is not read through; the Outside check after the loop shows that its target kept
        // its single file.
        if (!QFileInfo(QDir(archive).filePath(blocked)).isSymLink()) {
            EXPECT_EQ(contents(QDir(archive).filePath(blocked)), QByteArray("mine")) << c.what;
        }
    }
    EXPECT_EQ(tree(QDir(root.path()).filePath(QStringLiteral("Outside"))),
              QStringList{QStringLiteral("keep.txt")});

    // Through the "?" button the reason is said on the window, which then shows the Archive.
    openManager();
    // The last case left "Test Folder/Test Folder 1" as a file, so the message names that path.
    runTestFolders();
    EXPECT_EQ(messages().last(), FavoritesWin::kNotFolder().arg(QStringLiteral("Test Folder/Test Folder 1")));
    // The reason appears on the manager window, and the list then shows the Archive's two rows.
    EXPECT_EQ(dialogs->parents.back(), FavoritesWin::current());
    EXPECT_EQ(rows(), QStringLiteral("Test File:0, Test Folder:1"));
}

TEST_F(Manager, TestFoldersWithoutAnArchiveMakeNothing) {
    ASSERT_TRUE(QDir(archive).removeRecursively());
    QString why;
    // With no Archive this counts as success: no reason is given and no Archive folder is created.
    EXPECT_TRUE(FavoritesCommand::setTestFld(&why));
    EXPECT_TRUE(why.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(archive));
}

}  // namespace

#include "favoriteswin_test.moc"
