// The preferences file: its bytes on a first start, a write read back, broken files that start the
// program with the first start's values, values held to their controls' ranges, and the write at
// every close request.
#include "documents/preferences.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <random>

#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "engine/mplayer.h"
#include "mainwindow/mainwin.h"

// Failures name the fields, not bytes of the struct.
void PrintTo(const PrefValues &v, std::ostream *os) {
    *os << "{top " << v.top << ", left " << v.left << ", height " << v.height << ", colour "
        << v.colour.toStdString() << ", volume " << v.volume << ", tempo " << v.tempo << ", instrument "
        << v.instrument << ", flags " << v.startup << v.literal << v.helper << v.uncheck << v.play << v.header
        << v.prompt << v.color << ", size " << v.sizeInUse << ", text " << v.saveAsText << ", mp3 " << v.mp3
        << ", recorders '" << v.helperAudacity.toStdString() << "' '" << v.helperWire.toStdString() << "' '"
        << v.helperOther.toStdString() << "', insert " << v.insert << ", highlight " << v.forceHighlight
        << ", speed " << v.debugMenu << "}";
}

namespace {

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same to
// the checks below.
QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parent folders are made first, so a test can put a file in place before the program has ever
// made its preferences folder. A failed open ends only this helper, not the test that called it.
void putFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Big-endian value of `width` bytes at `offset`, sign-extended.
qint64 fieldAt(const QByteArray &b, int offset, int width) {
    // Only the first byte is taken as signed, which carries the sign into the wider value: bytes
    // FF FE of width 2 give -1, then -1*256+254 = -2.
    qint64 v = static_cast<signed char>(b[offset]);
    for (int i = 1; i < width; ++i) v = v * 256 + static_cast<unsigned char>(b[offset + i]);
    return v;
}

// Values unlike the first start's in every field.
PrefValues unusual() {
    // Every field differs from the first start's, so a round trip or a read that drops or mixes up
    // any one field shows up in the comparison.
    PrefValues v;
    v.top = -300;  // a screen above the main one
    v.left = -1200;
    v.height = 700;
    v.colour = "#123456";
    v.volume = 33;
    v.tempo = 160;  // one of the ring-tone tempi: a new document in ring-tone mode keeps it
    v.instrument = 25;
    v.startup = false, v.literal = true, v.helper = true, v.uncheck = false;
    v.play = false, v.header = true, v.prompt = true, v.color = false;
    v.sizeInUse = 16;
    v.saveAsText = true;
    v.mp3 = 2;
    v.helperAudacity = "/usr/bin/audacity";
    v.helperWire = "/opt/w\xC3\xA9re tap/bin";  // a path, in UTF-8 as the file system has it
    v.helperOther = "/opt/other recorder";
    v.insert = true, v.forceHighlight = true;
    v.debugMenu = 2;
    return v;
}

// Each test gets its own empty configuration folder through XDG_CONFIG_HOME, so path() starts out
// absent and no test sees another's file.
class PreferencesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The temporary folder must exist before the environment points at it.
        ASSERT_TRUE(config.isValid());
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        saveGlobals();
    }
    void TearDown() override {
        // The QPointer is null if a test has already deleted the window, and deleting null does
        // nothing. The window goes before the globals are put back, so it cannot write them
        // afterwards.
        delete w.data();
        restoreGlobals();
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }

    // The window is made lazily. Once a test deletes it, the QPointer turns null, and the next
    // call makes a fresh window, which is how these tests model the next start of the program.
    mainWin *window() {
        if (!w) w = mainWin::instance();
        return w;
    }
    // Going through window() means prefs() after a deleted window belongs to a new one.
    Preferences &prefs() { return *window()->feature<Preferences>(); }
    QString path() const { return config.path() + QStringLiteral("/Sonaro Prefs/Sonaro Preferences21"); }

    // The preference globals belong to the whole test program: each test leaves them as it found them.
    void saveGlobals() {
        // The order here must match the pointer list in restoreGlobals, which pairs them by index.
        saved = {tidbits::pColor,   tidbits::pInsert,    tidbits::pPlay,
                 tidbits::pStartup, tidbits::theLiteral, tidbits::pUncheck,
                 tidbits::pHeader,  tidbits::pPrompt,    tidbits::pForceHighligh};
        savedInts = {tidbits::pMP3, tidbits::pDebugMenu};
        savedAclr = tidbits::theAclr;
        savedTexts = {tidbits::pHelperAudacity, tidbits::pHelperWire, tidbits::pHelperOther};
    }
    void restoreGlobals() {
        // Same nine globals in the same order as saveGlobals.
        bool *flags[] = {&tidbits::pColor,   &tidbits::pInsert,    &tidbits::pPlay,
                         &tidbits::pStartup, &tidbits::theLiteral, &tidbits::pUncheck,
                         &tidbits::pHeader,  &tidbits::pPrompt,    &tidbits::pForceHighligh};
        for (size_t i = 0; i < saved.size(); ++i) *flags[i] = saved[i];
        tidbits::pMP3 = savedInts[0];
        tidbits::pDebugMenu = savedInts[1];
        tidbits::theAclr = savedAclr;
        tidbits::pHelperAudacity = savedTexts[0];
        tidbits::pHelperWire = savedTexts[1];
        tidbits::pHelperOther = savedTexts[2];
    }

    QTemporaryDir config;
    QByteArray oldConfig;
    QPointer<mainWin> w;
    std::vector<bool> saved;
    std::vector<int> savedInts;
    sonaro::Rgb savedAclr;
    QStringList savedTexts;
};

TEST_F(PreferencesTest, FirstStartMakesTheFoldersAndWritesTheFirstStartsFile) {
    mainWin *win = window();
    // The defaults are taken before readPref, so they cannot pick up anything the read applies.
    const PrefValues want = prefs().defaults();
    prefs().readPref();
    EXPECT_TRUE(QFileInfo(config.path() + "/Sonaro Prefs/Sonaro Archive").isDir());
    const QByteArray b = fileBytes(path());
    // 42 fixed bytes plus the 7 bytes of the colour string. The three recorder paths are empty on
    // a first start and add nothing.
    ASSERT_EQ(b.size(), 42 + 7);  // the colour as "#e2f3ff"
    EXPECT_EQ(b.mid(8, 7), QByteArray("#e2f3ff"));
    // The colour string's length shifts every field after it.
    const int n = 7;
    struct Field {
        int number, offset, width;
        qint64 value;
    };
    // Numbers 5, 21, 23 and 25 are the string bodies: the colour, checked above, and three empty
    // recorder paths. Each 4-byte count (fields 20, 22, 24) is therefore followed at once by the
    // next field.
    const Field fields[] = {
        {1, 0, 2, want.top}, {2, 2, 2, want.left}, {3, 4, 2, 482},     {4, 6, 2, n},       {6, 8 + n, 2, 100},
        {7, 10 + n, 2, 80},  {8, 12 + n, 2, 0},    {9, 14 + n, 1, 1},  {10, 15 + n, 1, 0}, {11, 16 + n, 1, 0},
        {12, 17 + n, 1, 1},  {13, 18 + n, 1, 1},   {14, 19 + n, 1, 0}, {15, 20 + n, 1, 0}, {16, 21 + n, 1, 1},
        {17, 22 + n, 2, 12}, {18, 24 + n, 1, 0},   {19, 25 + n, 2, 0}, {20, 27 + n, 4, 0}, {22, 31 + n, 4, 0},
        {24, 35 + n, 4, 0},  {26, 39 + n, 1, 0},   {27, 40 + n, 1, 0}, {28, 41 + n, 1, 0},
    };
    // The message names the field number, so a failure points to one entry of the table.
    for (const Field &f : fields) EXPECT_EQ(fieldAt(b, f.offset, f.width), f.value) << "field " << f.number;
    // The window, its controls and the globals hold what was written.
    EXPECT_EQ(win->VolSlider()->value(), 100);
    EXPECT_EQ(win->tempoSlider()->value(), 80);
    EXPECT_EQ(win->thePlayer().velocity, 100);
    EXPECT_EQ(win->thePlayer().tempo, 80);
    EXPECT_EQ(win->Label(1)->text(), QStringLiteral("80"));
    EXPECT_EQ(tidbits::theAclr, sonaro::Rgb{0xE2F3FF});
    EXPECT_TRUE(tidbits::pPlay && tidbits::pStartup && tidbits::pUncheck && tidbits::pColor);
    EXPECT_FALSE(win->objEntered);
}

// Both the default struct and unusual() must survive encode then decode unchanged.
TEST_F(PreferencesTest, BytesReadBackAsTheyWereWritten) {
    for (const PrefValues &v : {PrefValues{}, unusual()}) {
        const QByteArray bytes = prefsfile::encode(v);
        // The fixed 42 bytes plus each string's byte count. The é in helperWire counts as two.
        EXPECT_EQ(bytes.size(), 42 + v.colour.size() + v.helperAudacity.size() + v.helperWire.size() +
                                    v.helperOther.size());
        const std::optional<PrefValues> back = prefsfile::decode(bytes);
        ASSERT_TRUE(back);
        // On failure, PrintTo shows both structs field by field.
        EXPECT_EQ(*back, v);
    }
}

TEST_F(PreferencesTest, AWrittenWindowComesBackInTheNextOne) {
    // The file is in place before the window exists, as at a start that finds an earlier session's
    // file.
    putFile(path(), prefsfile::encode(unusual()));
    prefs().readPref();
    EXPECT_EQ(prefs().current(), unusual());
    EXPECT_EQ(tidbits::pDebugMenu, 2);
    // Identical bytes after reading show that a decodable file is not rewritten.
    EXPECT_EQ(fileBytes(path()), prefsfile::encode(unusual())) << "a good file is not rewritten on reading";

    // The user picks another speed: the next write stores it, whatever the global still says.
    window()->DebugMenu()->setMenuValue(1);
    ASSERT_TRUE(prefs().writePref());
    EXPECT_EQ(tidbits::pDebugMenu, 2);
    // Deleting the window makes the next prefs() build a new one, which reads the file as the next
    // start would.
    delete w.data();
    prefs().readPref();
    PrefValues want = unusual();
    want.debugMenu = 1;
    EXPECT_EQ(prefs().current(), want);
}

TEST_F(PreferencesTest, KeyNamesColourAndOtherRecorderFollowTheFile) {
    QTemporaryDir apps;
    const QString recorder = apps.path() + QStringLiteral("/myrecorder");
    // The recorder must exist on disk for its name to be filled in.
    putFile(recorder, "#!/bin/sh\n");
    // The same file is read twice, with literal on and then off, each time into a fresh window.
    for (const bool literal : {true, false}) {
        PrefValues v = unusual();
        v.literal = literal;
        v.helperOther = recorder.toLocal8Bit();
        putFile(path(), prefsfile::encode(v));
        mainWin *win = window();
        // The key's colour as the layout leaves it, before the preferences are applied.
        const sonaro::Rgb laidOut = win->can(33)->fillColor();
        prefs().readPref();
        // Names 0, 33 and 60 are the first, a middle and the last of the note labels.
        for (int i : {0, 33, 60}) EXPECT_EQ(win->Statics(i)->visible(), literal) << i;
        EXPECT_EQ(win->canvas("ringCanvas")->top(), literal ? 52 : 54);
        EXPECT_EQ(win->canvas("ringCanvas")->height(), literal ? 16 : 24);
        // unusual() has color off, so reading must not repaint the key.
        EXPECT_EQ(win->can(33)->fillColor(), laidOut) << "pColor off leaves the key as it was";
        // Only the file name of the stored path is shown.
        EXPECT_EQ(prefs().mTempOther, QStringLiteral("myrecorder"));
        // Each pass ends with the window gone, so the next pass starts a new one.
        delete w.data();
    }
    // A recorder that is gone leaves the name empty, and its location is written back as it was.
    QFile::remove(recorder);
    PrefValues v = unusual();
    // Colour on this time, so key 33 takes the stored #123456.
    v.color = true;
    v.helperOther = recorder.toLocal8Bit();
    putFile(path(), prefsfile::encode(v));
    prefs().readPref();
    EXPECT_EQ(prefs().mTempOther, QString());
    EXPECT_EQ(window()->can(33)->fillColor(), sonaro::Rgb{0x123456});
    ASSERT_TRUE(prefs().writePref());
    // The name is empty, but the stored location is written back byte for byte.
    EXPECT_EQ(prefsfile::decode(fileBytes(path()))->helperOther, recorder.toLocal8Bit());
}

// Broken files start the program as a first start does, and are replaced by the first start's file.
TEST_F(PreferencesTest, BrokenFilesStartWithTheFirstStartsValues) {
    const QByteArray good = prefsfile::encode(unusual());
    // Read once first, so the window exists before the broken files arrive.
    prefs().readPref();  // the window as start-up leaves it, shown
    const PrefValues firstStart = prefs().defaults();
    // Overwrites `count.size()` bytes at `offset` in a copy of the good file, leaving its length
    // unchanged.
    const auto withCount = [&](int offset, QByteArray count) {
        QByteArray b = good;
        b.replace(offset, count.size(), count);
        return b;
    };
    const int n = int(unusual().colour.size());
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // Offset 6 is the colour count and 27+n the first recorder count. The last count holds 23:
    // after it come the 19-byte other path and three one-byte fields, 22 bytes in all, so 23
    // reaches one byte past the end.
    std::vector<Case> cases = {
        {"empty", QByteArray()},
        {"huge colour count", withCount(6, QByteArray("\x7F\xFF", 2))},
        {"negative colour count", withCount(6, QByteArray("\xFF\xFE", 2))},
        {"huge recorder count", withCount(27 + n, QByteArray("\x7F\xFF\xFF\xFF", 4))},
        {"negative recorder count", withCount(27 + n, QByteArray("\xFF\xFF\xFF\xFB", 4))},
        {"last count one past the end",
         withCount(35 + n + int(unusual().helperAudacity.size()) + int(unusual().helperWire.size()),
                   QByteArray("\x00\x00\x00\x17", 4))},
    };
    // Every third length from 1 cuts the file inside each kind of field.
    for (qsizetype cut = 1; cut < good.size(); cut += 3) cases.push_back({"truncated", good.left(cut)});
    // Stepping by 3 may skip the length one short of whole, so that case is added on its own.
    cases.push_back({"one byte short", good.left(good.size() - 1)});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(prefsfile::decode(c.bytes));
        putFile(path(), c.bytes);
        prefs().readPref();
        EXPECT_EQ(prefs().current(), firstStart);
        // The broken file is replaced by the bytes of a first start's values.
        EXPECT_EQ(fileBytes(path()), prefsfile::encode(firstStart));
    }
}

TEST_F(PreferencesTest, RandomBytesNeverCrashAndLeaveUsableValues) {
    // A fixed seed makes every run see the same 400 files.
    std::mt19937 random(20240611);
    prefs().readPref();
    const PrefValues firstStart = prefs().defaults();
    int fellBack = 0;
    for (int round = 0; round < 400; ++round) {
        // Lengths 0 to 119, around the size of a real file, so both short and whole-looking files
        // occur.
        QByteArray bytes(int(random() % 120), '\0');
        for (char &c : bytes) c = char(random() & 0xFF);
        // Short counts now and then, so that some random files get through to the values.
        if (round % 2 && bytes.size() > 8) bytes[6] = 0, bytes[7] = char(random() % 4);
        const std::optional<PrefValues> decoded = prefsfile::decode(bytes);
        // Undecodable files always go through the window. Decodable ones go through only when the
        // round is a multiple of 20.
        if (round % 20 != 0 && decoded) continue;  // through the window only now and then: it is slow
        putFile(path(), bytes);
        prefs().readPref();
        mainWin *win = window();
        // Only a fallback must equal the defaults. A decodable file may hold any values, but the
        // checks below show they are brought into each control's range.
        if (!decoded) {
            ++fellBack;
            EXPECT_EQ(prefs().current(), firstStart) << "round " << round;
        }
        EXPECT_GE(win->VolSlider()->value(), 10);
        EXPECT_LE(win->VolSlider()->value(), 127);
        EXPECT_GE(win->popup("instrumPop")->listIndex(), 0);
        EXPECT_GE(win->sizeInUse, 9);
        EXPECT_LE(win->sizeInUse, 18);
        EXPECT_GE(tidbits::pDebugMenu, 0);
        EXPECT_LE(tidbits::pDebugMenu, 2);
        EXPECT_GE(prefs().current().height, 482);
    }
    // At least one random file must have taken the fallback path.
    EXPECT_GT(fellBack, 0);
}

TEST_F(PreferencesTest, StoredValuesAreHeldToTheirControlsRanges) {
    mainWin *win = window();
    const int lastRow = win->popup("instrumPop")->listCount() - 1;
    struct Case {
        const char *name;
        std::function<void(PrefValues &)> store;
        std::function<int()> applied;
        int want;
    };
    // Volume is held to 10–127, tempo to 30–190, and height to 482–32000. An instrument outside
    // the list goes to row 0 rather than the nearest row. A text size below 9 falls back to 12,
    // but above 18 it is cut to 18. The recorder and speed rows are held to 0–2. A colour that
    // does not parse gives the first start's colour. A window position is kept even when it is off
    // every screen.
    const Case cases[] = {
        {"volume 500", [](PrefValues &v) { v.volume = 500; }, [&] { return win->VolSlider()->value(); }, 127},
        {"volume -3", [](PrefValues &v) { v.volume = -3; }, [&] { return win->VolSlider()->value(); }, 10},
        {"tempo 0", [](PrefValues &v) { v.tempo = 0; }, [&] { return win->tempoSlider()->value(); }, 30},
        {"tempo 1000", [](PrefValues &v) { v.tempo = 1000; }, [&] { return win->thePlayer().tempo; }, 190},
        {"instrument past the list", [](PrefValues &v) { v.instrument = 500; },
         [&] { return win->popup("instrumPop")->listIndex(); }, 0},
        {"instrument -1", [](PrefValues &v) { v.instrument = -1; },
         [&] { return win->popup("instrumPop")->listIndex(); }, 0},
        {"last drum kit", [&](PrefValues &v) { v.instrument = lastRow; },
         [&] { return win->popup("instrumPop")->listIndex(); }, lastRow},
        {"height 300", [](PrefValues &v) { v.height = 300; }, [&] { return prefs().current().height; }, 482},
        {"height 32767", [](PrefValues &v) { v.height = 32767; }, [&] { return prefs().current().height; },
         32000},
        {"text size 0", [](PrefValues &v) { v.sizeInUse = 0; }, [&] { return win->sizeInUse; }, 12},
        {"text size 8", [](PrefValues &v) { v.sizeInUse = 8; }, [&] { return win->sizeInUse; }, 12},
        {"text size 9", [](PrefValues &v) { v.sizeInUse = 9; }, [&] { return win->sizeInUse; }, 9},
        {"text size 40", [](PrefValues &v) { v.sizeInUse = 40; }, [&] { return win->sizeInUse; }, 18},
        {"recorder 7", [](PrefValues &v) { v.mp3 = 7; }, [] { return tidbits::pMP3; }, 2},
        {"recorder -1", [](PrefValues &v) { v.mp3 = -1; }, [] { return tidbits::pMP3; }, 0},
        {"speed row 5", [](PrefValues &v) { v.debugMenu = 5; }, [] { return tidbits::pDebugMenu; }, 2},
        {"speed row -1", [](PrefValues &v) { v.debugMenu = -1; }, [] { return tidbits::pDebugMenu; }, 0},
        {"colour no colour", [](PrefValues &v) { v.colour = "not a colour"; },
         [] { return int(tidbits::theAclr.value); }, 0xE2F3FF},
        {"window far off every screen", [](PrefValues &v) { v.left = -30000; },
         [&] { return win->pos().x(); }, -30000},
    };
    for (const Case &c : cases) {
        // Each case starts from the default struct, so only one field is out of range at a time.
        PrefValues v;
        c.store(v);
        putFile(path(), prefsfile::encode(v));
        prefs().readPref();
        EXPECT_EQ(c.applied(), c.want) << c.name;
    }
}

TEST_F(PreferencesTest, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
    prefs().readPref();
    const QByteArray before = fileBytes(path());
    ASSERT_FALSE(before.isEmpty());
    window()->VolSlider()->setValue(55);
    // A 300-character path makes the new file far more than 20 bytes longer than the old one.
    tidbits::pHelperOther = QString(300, QLatin1Char('x'));
    // The disk fills up 20 bytes past the old file's length: the new file cannot be written whole.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = rlim_t(before.size() + 20);
    // With SIGXFSZ ignored, going past the size limit makes the write fail with an error instead
    // of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = prefs().writePref();
    // The limit and the handler are put back before any expectation, so a failed check cannot
    // leave them in place.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(fileBytes(path()), before);
    // Only the preferences file is in the folder after the failed write.
    EXPECT_EQ(QDir(config.path() + QStringLiteral("/Sonaro Prefs")).entryList(QDir::Files),
              QStringList{QStringLiteral("Sonaro Preferences21")})
        << "no half-written file is left beside it";
}

TEST_F(PreferencesTest, EveryCloseRequestWritesEvenWhenTheCloseIsThenCancelled) {
    mainWin *win = window();
    prefs().readPref();  // as at start-up, which makes the folder
    // Something further on refuses the close, as the question about unsaved changes may.
    struct Refuse : QObject {
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() != QEvent::Close) return false;
            e->ignore();
            return true;
        }
    } refuse;
    win->installEventFilter(&refuse);
    Preferences::writeAtEveryCloseRequest(*win);
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    win->VolSlider()->setValue(55);
    // close() reports false because the event was ignored, yet the file must already hold the new
    // volume.
    EXPECT_FALSE(win->close());
    EXPECT_TRUE(win->isVisible());
    ASSERT_TRUE(prefsfile::decode(fileBytes(path())));
    EXPECT_EQ(prefsfile::decode(fileBytes(path()))->volume, 55);

    win->removeEventFilter(&refuse);
    win->tempoSlider()->setValue(133);
    EXPECT_TRUE(win->close());
    // The window is deleted through deferred deletion after its close. Flushing those events lets
    // the QPointer turn null before it is checked.
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()) << "the window closed";
    ASSERT_TRUE(prefsfile::decode(fileBytes(path())));
    EXPECT_EQ(prefsfile::decode(fileBytes(path()))->tempo, 133);
}

}  // namespace
