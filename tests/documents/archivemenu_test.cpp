// The Archive menu: what the Archive folder lists (visible items, links followed, three folder levels,
// natural order, no folder that lists nothing), rebuilt at every opening, and what choosing an entry
// loads, refuses or plays.
#include "documents/archivemenu.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "app/loaderwin.h"
#include "app/tidbits.h"
#include "documents/builtinsongs.h"
#include "documents/preferences.h"
#include "documents/songdocument.h"
#include "documents/songloader.h"
#include "mainwindow/mainwin.h"
#include "shell/app.h"
#include "support/scripteddialogs.h"

// Failures show texts as text.
[[maybe_unused]] static void PrintTo(const QString &s, std::ostream *os) {
    *os << "«" << s.toStdString() << "»";
}

namespace {

// Default content for every file that make() and makeOutside() write, so each listed song file
// holds a short song that the load tests expect to open.
const QByteArray kSong = "Tune:d=4,o=5,b=120:c,d,e";

// The program wires the Archive menu in; until it does, the tests add it, once.
void wireIfMissing() {
    // A throwaway window is built only to ask whether the Archive feature is already present, and
    // it is deleted at once; addFeature runs only when it was absent, so repeated SetUp calls
    // register the feature at most once.
    mainWin *probe = mainWin::instance();
    const bool wired = probe->feature<ArchiveMenu>() != nullptr;
    delete probe;
    if (!wired) mainWin::addFeature(&ArchiveMenu::make);
}

// A menu's entries after its fixed head, as "Song, Folder[Inner, Other]".
QString describe(const QMenu *menu, int from = 0) {
    // Submenus print as title[children], recursing with from = 0 so only the top menu skips its
    // fixed head; "&&" in a title becomes "&" again so that a folder named "Rock && Roll" reads as
    // typed; an action that is neither a submenu nor a shortM is printed with a leading "?" so it
    // shows up in a failure.
    QStringList parts;
    const QList<QAction *> items = menu->actions();
    for (int i = from; i < items.size(); ++i) {
        if (const QMenu *sub = items[i]->menu())
            parts << sub->title().replace(QStringLiteral("&&"), QStringLiteral("&")) + QLatin1Char('[') +
                         describe(sub) + QLatin1Char(']');
        else if (const auto *entry = dynamic_cast<const shortM *>(items[i]))
            parts << entry->Text();
        else
            parts << QStringLiteral("?") + items[i]->text();
    }
    return parts.join(QStringLiteral(", "));
}

// Depth-first search in menu order, returning the first shortM whose Text() matches, or nullptr;
// with duplicate texts (two entries both shown as "Tune") the earlier one wins.
shortM *findEntry(const QMenu *menu, const QString &text) {
    for (QAction *a : menu->actions()) {
        if (const QMenu *sub = a->menu()) {
            if (shortM *found = findEntry(sub, text)) return found;
        } else if (auto *entry = dynamic_cast<shortM *>(a); entry && entry->Text() == text) {
            return entry;
        }
    }
    return nullptr;
}

class Archive : public ::testing::Test {
  protected:
    // Order matters here: XDG_CONFIG_HOME must point into the temporary root before makeFolders()
    // and archiveFolder() run, so the Archive lives there, and the feature must be wired before
    // instance() builds the window that is tested.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QDir(root.path()).filePath(QStringLiteral("config")).toLocal8Bit());
        ASSERT_TRUE(prefsfile::makeFolders());
        archive = prefsfile::archiveFolder();
        wireIfMissing();
        oldPlay = tidbits::pPlay;
        w = mainWin::instance();
        App::setUpNewWindow(*w);
        tidbits::pPlay = false;
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        ASSERT_NE(menu(), nullptr);
    }
    // The loader window is closed before the main window is deleted. A null oldConfig means the
    // variable was unset before, so it is unset again rather than set to an empty value.
    void TearDown() override {
        LoaderWin::closeIfOpen();
        delete w;
        tidbits::pPlay = oldPlay;
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    }

    // Dereferences the feature without a check; SetUp has already asserted that the menu exists.
    QMenu *menu() const { return w->feature<ArchiveMenu>()->menu(); }
    // Opens the menu as the user does: it is rebuilt as it is about to show.
    QString opened() {
        // Emitting aboutToShow runs the same rebuild a real opening does; describe then skips the
        // kFixedItems head, so only folder content is compared.
        emit menu()->aboutToShow();
        return describe(menu(), ArchiveMenu::kFixedItems);
    }
    // "a/b.qo4c" a song file, "dir/" a folder, "x -> y" a link to y (relative to the temporary root).
    void make(const QString &spec, const QByteArray &content = kSong) {
        const QDir base(archive);
        if (spec.contains(QStringLiteral(" -> "))) {
            const QStringList link = spec.split(QStringLiteral(" -> "));
            ASSERT_TRUE(QFile::link(QDir(root.path()).filePath(link[1]), base.filePath(link[0])))
                << spec.toStdString();
            return;
        }
        if (spec.endsWith(QLatin1Char('/'))) {
            ASSERT_TRUE(base.mkpath(spec)) << spec.toStdString();
            return;
        }
        ASSERT_TRUE(base.mkpath(QFileInfo(base.filePath(spec)).path()));
        QFile f(base.filePath(spec));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << spec.toStdString();
        f.write(content);
    }
    // Something outside the Archive for links to point to.
    void makeOutside(const QString &path) {
        // The parent folders are made under the root first, so nested targets such as "out/Target
        // Song.qo4c" can be written.
        QDir(root.path()).mkpath(QFileInfo(QDir(root.path()).filePath(path)).path());
        QFile f(QDir(root.path()).filePath(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kSong);
    }

    SongDocument &doc() const { return *w->feature<SongDocument>(); }
    // A song of the user's own, not yet saved.
    void unsavedSong() {
        // Leaves the window with an edited, unsaved song whose path lies outside the Archive, so
        // choosing an entry must ask before replacing it, and a refusal can be checked against
        // this exact state.
        w->EditField1()->setText(QStringLiteral("C,D,E"));
        doc().document = QStringLiteral("/elsewhere/Mine.qo4c");
        doc().theFileName = QStringLiteral("Mine");
        doc().setTextChanged(true);
    }
    // Joins the first 40 characters of the song field, the document path, the file name and the
    // changed flag with "|"; comparing this string before and after shows whether a refused choice
    // touched any of them.
    QString windowState() const {
        return w->EditField1()->text().left(40) + QLatin1Char('|') + doc().document + QLatin1Char('|') +
               doc().theFileName + QLatin1Char('|') +
               (doc().textChanged() ? QStringLiteral("changed") : QStringLiteral("saved"));
    }
    // A missing entry is reported as a failure but returns false instead of aborting, so looping
    // tests go on to the next case.
    bool choose(const QString &text) {
        shortM *entry = findEntry(menu(), text);
        if (!entry) ADD_FAILURE() << "no entry " << text.toStdString();
        return entry && entry->Event_Action();
    }

    // Holds the config folder and the link targets; both go away when the QTemporaryDir is
    // destroyed.
    QTemporaryDir root;
    QByteArray oldConfig;
    QString archive;
    mainWin *w = nullptr;
    bool oldPlay = true;
};

struct TreeCase {
    const char *what;
    std::vector<const char *> items;
    const char *listed;
};

TEST_F(Archive, ListsTheVisibleTreeThreeFolderLevelsDeep) {
    // Worked examples: in the four-level case D/d.qo4c is not listed because listing stops at the
    // third folder; in the naming case "cell_Tune.qo4c" and "Tune.txt" both show as "Tune",
    // "My_Songs" shows as "Songs", and ".qo4c"/".txt" endings are dropped while ".rtf" is kept.
    const TreeCase cases[] = {
        {"a song, a hidden file, an empty folder, a folder of one hidden file, a folder of two songs",
         {"Song.qo4c", ".hidden", "Empty/", "Lone/.hidden", "Pair/One.qo4c", "Pair/Two.txt"},
         "Pair[One, Two], Song"},
        {"four levels of folders list three",
         {"A/a.qo4c", "A/B/b.qo4c", "A/B/C/c.qo4c", "A/B/C/D/d.qo4c"},
         "A[a, B[b, C[c]]]"},
        {"names shown as the window title shows them, and ordered by them",
         {"cell_Tune.qo4c", "Tune.txt", "notes.rtf", "My_Songs/x.qo4c", "Rock & Roll.txt"},
         "notes.rtf, Rock & Roll, Songs[x], Tune, Tune"},
        {"natural order, whatever the locale",
         {"Song10.txt", "Song9.txt", "song2.txt", "Été.txt", "Zed.txt"},
         "Été, song2, Song9, Song10, Zed"},
        {"folders that would list nothing are not listed",
         {"Two/.a", "Two/.b", "Nest/Empty/", "Deep/X/Y/Z/only.qo4c", "Deep/X/Y/.seen", "keep.txt"},
         "keep"},
        {"links stand for their targets; a dangling one is passed over",
         {"Linked -> elsewhere", "alias.txt -> out/Target Song.qo4c", "Gone.qo4c -> nowhere.qo4c"},
         "elsewhere[Away], Target Song"},
    };
    // Link targets are made once, outside the Archive, because each case below clears only the
    // Archive folder.
    makeOutside(QStringLiteral("elsewhere/Away.qo4c"));
    makeOutside(QStringLiteral("out/Target Song.qo4c"));
    for (const TreeCase &c : cases) {
        // Emptying and recreating the Archive before each case keeps items from earlier cases out
        // of the listing.
        ASSERT_TRUE(QDir(archive).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(archive));
        for (const char *item : c.items) make(QString::fromUtf8(item));
        EXPECT_EQ(opened(), QString::fromUtf8(c.listed)) << c.what;
    }
}

TEST_F(Archive, EveryOpeningListsTheFolderAsItIsNow) {
    // The first opening finds only the fixed head and appends after it.
    EXPECT_EQ(menu()->actions().size(), ArchiveMenu::kFixedItems);
    make(QStringLiteral("Song.qo4c"));
    make(QStringLiteral("Pair/One.qo4c"));
    make(QStringLiteral("Pair/Two.qo4c"));
    EXPECT_EQ(opened(), QStringLiteral("Pair[One, Two], Song"));
    // A second opening with no change must give the same list, so each rebuild replaces the
    // previous entries instead of appending to them.
    EXPECT_EQ(opened(), QStringLiteral("Pair[One, Two], Song"));  // no second copy
    ASSERT_TRUE(QFile::remove(QDir(archive).filePath(QStringLiteral("Pair/One.qo4c"))));
    EXPECT_EQ(opened(), QStringLiteral("Pair[Two], Song"));
    // A missing folder leaves the fixed head alone.
    ASSERT_TRUE(QDir(archive).removeRecursively());
    // With the folder gone the rebuild lists nothing, and the test expects the third head action,
    // named "extraItems", still to be in place.
    EXPECT_EQ(opened(), QString());
    EXPECT_EQ(menu()->actions().size(), ArchiveMenu::kFixedItems);
    EXPECT_EQ(menu()->actions().at(2)->objectName(), QStringLiteral("extraItems"));
}

TEST_F(Archive, ChoosingASongLoadsItAndPlaysItWhenThePreferenceSays) {
    sonaro::ScopedScriptedDialogs dialogs;
    make(QStringLiteral("cell_Tune.qo4c"));
    opened();
    // Runs once without Autoplay and once with it; unsavedSong is called again each round because
    // the previous round replaced it with Tune.
    for (const bool play : {false, true}) {
        unsavedSong();
        tidbits::pPlay = play;
        dialogs->answers = {sonaro::Answer::Action};  // replace the unsaved song
        ASSERT_TRUE(choose(QStringLiteral("Tune"))) << play;
        EXPECT_EQ(dialogs->messages.back().message, mainWin::kSaveFirst());
        // The title field shows "Tune" without the "cell_" prefix, and the song field shows
        // kSong's notes c,d,e as "C,D,E".
        EXPECT_EQ(w->TitleFld()->text(), QStringLiteral("Tune"));
        EXPECT_EQ(w->EditField1()->text(), QStringLiteral("C,D,E"));
        EXPECT_EQ(doc().document,
                  QFileInfo(QDir(archive).filePath(QStringLiteral("cell_Tune.qo4c"))).absoluteFilePath());
        EXPECT_EQ(doc().theFileName, QStringLiteral("Tune"));
        EXPECT_EQ(w->title(), QStringLiteral("Tune"));
        EXPECT_FALSE(doc().textChanged());
        EXPECT_EQ(w->playing(), play);
        if (!play) {
            EXPECT_TRUE(w->PlayBtn()->isEnabled());
        }
    }
}

// A Cancel answer to the save-first question makes the choice return false and leaves every part
// of windowState as it was.
TEST_F(Archive, DecliningTheQuestionKeepsTheUnsavedSong) {
    sonaro::ScopedScriptedDialogs dialogs;
    make(QStringLiteral("Tune.qo4c"));
    opened();
    unsavedSong();
    const QString before = windowState();
    dialogs->answers = {sonaro::Answer::Cancel};
    EXPECT_FALSE(choose(QStringLiteral("Tune")));
    EXPECT_EQ(windowState(), before);
}

TEST_F(Archive, AFileThatIsNoSongIsListedAndRefusedWithoutChangingTheWindow) {
    struct Case {
        const char *name;
        QByteArray content;
        QString message;
    };
    // Three ways of failing: an RTF file with no song tags, a file of kMaxSongBytes extra bytes
    // past kSong that is too large, and a file holding a byte that is not valid UTF-8.
    const Case cases[] = {
        {"notes.rtf", "{\\rtf1 some text}", mainWin::kNoTags()},
        {"big.qo4c", kSong + QByteArray(songtext::kMaxSongBytes, 'c'),
         QStringLiteral("“big.qo4c” is not a song document: it is larger than any song could be.")},
        {"latin.qo4c", "Caf\xe9:d=4,o=5,b=120:c",
         QStringLiteral("“latin.qo4c” is not a song document: it does not hold UTF-8 text.")},
    };
    sonaro::ScopedScriptedDialogs dialogs;
    for (const Case &c : cases) make(QString::fromUtf8(c.name), c.content);
    // All three are still listed; ".qo4c" is dropped from the shown name while ".rtf" is kept.
    EXPECT_EQ(opened(), QStringLiteral("big, latin, notes.rtf"));
    for (const Case &c : cases) {
        unsavedSong();
        const QString before = windowState();
        dialogs->messages.clear();
        // setName turns each file name into the text its menu entry shows, so the entry can be
        // found.
        EXPECT_FALSE(choose(SongDocument::setName(QString::fromUtf8(c.name)))) << c.name;
        // Refused before the question about the unsaved song, and only once.
        EXPECT_EQ(dialogs->messages.size(), 1u) << c.name;
        if (!dialogs->messages.empty()) {
            EXPECT_EQ(dialogs->messages.back().message, c.message) << c.name;
        }
        // A later Save still goes to the user's own file, not to the refused one.
        EXPECT_EQ(windowState(), before) << c.name;
    }
}

// The file is removed after the menu was built, so the entry is still there when it is chosen; the
// choice yields exactly one not-found message and no save-first question.
TEST_F(Archive, AFileGoneSinceTheMenuWasBuiltIsRefused) {
    sonaro::ScopedScriptedDialogs dialogs;
    make(QStringLiteral("Tune.qo4c"));
    opened();
    ASSERT_TRUE(QFile::remove(QDir(archive).filePath(QStringLiteral("Tune.qo4c"))));
    unsavedSong();
    const QString before = windowState();
    EXPECT_FALSE(choose(QStringLiteral("Tune")));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message, QStringLiteral("“Tune.qo4c” could not be found."));
    EXPECT_EQ(windowState(), before);
}

// The first built-in item of a kind under a menu, found through the submenus.
QAction *firstBuiltin(const QMenu *menu, builtin::Tag::Kind kind) {
    for (QAction *a : menu->actions()) {
        if (const QMenu *sub = a->menu()) {
            if (QAction *found = firstBuiltin(sub, kind)) return found;
        } else if (const auto tag = builtin::tagOf(a); tag && tag->kind == kind) {
            return a;
        }
    }
    return nullptr;
}

TEST_F(Archive, BuiltInItemsSitUnderTheirHolderAndLoadWhenChosen) {
    sonaro::ScopedScriptedDialogs dialogs;
    // The holder is expected to contain at least one song and one sample.
    QMenu *holder = w->feature<ArchiveMenu>()->builtInItems();
    ASSERT_NE(holder, nullptr);
    QAction *song = firstBuiltin(holder, builtin::Tag::Kind::Song);
    QAction *sample = firstBuiltin(holder, builtin::Tag::Kind::Sample);
    ASSERT_NE(song, nullptr);
    ASSERT_NE(sample, nullptr);
    // Opening the menu rebuilds the archive entries only: the built-in items stay.
    make(QStringLiteral("Tune.qo4c"));
    EXPECT_EQ(opened(), QStringLiteral("Tune"));
    // The same QAction pointer found after opening shows that the rebuild did not recreate the
    // built-in items.
    EXPECT_EQ(firstBuiltin(holder, builtin::Tag::Kind::Song), song);

    unsavedSong();
    dialogs->answers = {sonaro::Answer::Action};
    // Triggering the item directly asks the save-first question once, answered with Action.
    song->trigger();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message, mainWin::kSaveFirst());
    // A built-in song has no file of its own: a Save asks for one.
    EXPECT_TRUE(doc().document.isEmpty());
    EXPECT_EQ(doc().theFileName, song->text());
    EXPECT_FALSE(doc().textChanged());
    EXPECT_FALSE(w->EditField1()->text().isEmpty());
    EXPECT_TRUE(w->ResultFld()->text().isEmpty());

    sample->trigger();
    // After the sample, the second target button is set, so the window is in ring-tone mode, and
    // the document is again unchanged.
    EXPECT_TRUE(w->targetBtn(1)->value());  // samples are ring tones
    EXPECT_FALSE(doc().textChanged());
}

TEST_F(Archive, ARefusedBuiltInSongChangesNothing) {
    sonaro::ScopedScriptedDialogs dialogs;
    unsavedSong();
    const QString before = windowState();
    // A store record without "$" has no song text.
    EXPECT_FALSE(shortM::chooseBuiltin({builtin::Tag::Kind::Song, QString(), -1}, QStringLiteral("Broken")));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message, mainWin::kNoTags());
    EXPECT_EQ(windowState(), before);
}

}  // namespace
