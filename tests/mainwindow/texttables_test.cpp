// The language tables against the texts the program looks up: every key the program asks for has
// its Italian text, and no table holds a key the program never asks for. The keys are the ones the
// lookups name in the code (sonaro::texts::enrolled), so a new text shows here without a list.
// Also the Italian wording where it is easy to miss: the Play button's name used in other texts, the
// Autoplay box, and the desktop entry.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "app/tidbits.h"
#include "documents/prefwin.h"
#include "documents/songloader.h"
#include "mainwindow/mainwin.h"
#include "platform/texts.h"
#include "shell/tutorialwin.h"

namespace {

QHash<QString, QString> shippedTable(const char *language) {
    QFile f(QStringLiteral(":/texts/%1.tsv").arg(QLatin1String(language)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << language;
    return sonaro::texts::parseTable(f.readAll());
}

// The keys in order, as one line that a failure shows readably.
std::string sorted(const QSet<QString> &keys) {
    QStringList l(keys.begin(), keys.end());
    l.sort();
    return l.join(QStringLiteral(", ")).toStdString();
}

TEST(TextTables, EveryKeyOfTheProgramHasItsItalianTextAndEveryTableKeyIsTheProgramsOwn) {
    const QStringList enrolled = sonaro::texts::enrolled();
    const QSet<QString> used(enrolled.begin(), enrolled.end());
    const QHash<QString, QString> italian = shippedTable("it");
    const QHash<QString, QString> english = shippedTable("en");
    QSet<QString> italianKeys, emptyItalian;
    for (auto it = italian.begin(); it != italian.end(); ++it) {
        italianKeys.insert(it.key());
        if (it.value().trimmed().isEmpty()) emptyItalian.insert(it.key());
    }
    QSet<QString> englishKeys;
    for (auto it = english.begin(); it != english.end(); ++it) englishKeys.insert(it.key());

    EXPECT_EQ(sorted(used - italianKeys), "") << "used keys without an Italian text";
    EXPECT_EQ(sorted(italianKeys - used), "") << "Italian texts of keys the program does not use";
    EXPECT_EQ(sorted(englishKeys - used), "") << "English texts of keys the program does not use";
    EXPECT_EQ(sorted(emptyItalian), "") << "empty Italian texts";
}

// What the program splits, counts, fills in or replaces in a text holds in Italian as in English.
TEST(TextTables, ItalianTextsKeepWhatTheProgramFillsInSplitsAndReplaces) {
    using TextFn = QString (*)();
    const QString cr(QChar(13));
    const struct {
        const char *what;
        TextFn fn;
        QString separator;
        qsizetype parts;
    } splits[] = {
        {"instrument names", &tidbits::instrList, QStringLiteral(","), 55},
        {"groups of built-in songs", &mainWin::kKestro, QStringLiteral(","), 5},
        {"tutorial titles", &shell::tutorialWin::kTutTitles, cr, 11},
        {"tutorial topics", &shell::tutorialWin::kTutTxt, cr + cr, 11},
    };
    const struct {
        TextFn fn;
        QString kept;
    } kept[] = {
        {&tidbits::kAudacityFailed, QStringLiteral("Audacity")},
        {&tidbits::kSelAudacity, QStringLiteral("Audacity")},
        {&tidbits::kAudacityMsg, QStringLiteral("Audacity")},
        {&tidbits::kWireMsg, QStringLiteral("WireTap")},
    };
    for (const char *language : {"en", "it"}) {
        sonaro::texts::setLanguage(QString::fromLatin1(language));
        for (const auto &s : splits)
            EXPECT_EQ(s.fn().split(s.separator).size(), s.parts) << language << ": " << s.what;
        for (const auto &k : kept)
            EXPECT_TRUE(k.fn().contains(k.kept)) << language << ": " << k.fn().toStdString();
        // Texts that have a name filled in, and texts that are joined to others at their blanks.
        EXPECT_TRUE(mainWin::kInto().startsWith(' ') && mainWin::kInto().endsWith(' ')) << language;
        EXPECT_TRUE(mainWin::kSeeTut().startsWith(' ')) << language;
        EXPECT_TRUE(mainWin::kButTxt().startsWith(' ')) << language;
        EXPECT_TRUE(mainWin::kDoYouWant().endsWith(' ')) << language;
        EXPECT_TRUE(mainWin::kVolTemp2().startsWith(' ')) << language;
        EXPECT_TRUE(mainWin::kValTempo2().startsWith(' ')) << language;
        EXPECT_TRUE(mainWin::kValInstr2().startsWith(' ')) << language;
        EXPECT_TRUE(
            songtext::readFile(QStringLiteral("/nonexistent/Song.qo4c")).refusal.contains("Song.qo4c"))
            << language;
    }
    sonaro::texts::setLanguage(QString());
}

// The Play button is named in Italian as its own name says (what a screen reader says for it): no
// Italian text sends the user to a "Play" button that has another name.
TEST(TextTables, ItalianTextsCallThePlayButtonByItsItalianName) {
    const QHash<QString, QString> italian = shippedTable("it");
    ASSERT_EQ(italian.value("PlayControls.kPlay"), "Riproduci");
    const QRegularExpression english(QStringLiteral("\\bPlay\\b"));
    QStringList keys;
    for (auto it = italian.begin(); it != italian.end(); ++it)
        if (english.match(it.value()).hasMatch()) keys << it.key();
    EXPECT_TRUE(keys.isEmpty()) << keys.join(", ").toStdString();
    EXPECT_TRUE(italian.value("mainWin.kNoSoundHint").contains("Riproduci"));
}

// The Preferences' Autoplay box is worded in the language in use, as the boxes around it are.
TEST(TextTables, TheAutoplayBoxIsWordedInTheLanguageInUse) {
    const struct {
        const char *language;
        QString caption;
    } cases[] = {{"en", "Autoplay"}, {"it", "Riproduzione automatica"}};
    for (const auto &c : cases) {
        sonaro::texts::setLanguage(QString::fromLatin1(c.language));
        QString caption;
        for (const sonaro::ControlSpec &spec : prefWin::layoutSpecs())
            if (spec.name == QLatin1String("CheckBox4")) caption = spec.caption();
        EXPECT_EQ(caption, c.caption) << c.language;
    }
    sonaro::texts::setLanguage(QString());
}

// The desktop entry names and describes the program in Italian too, as an Italian desktop's menu
// and search show it: every text of the entry has its Italian form, worded in Italian.
TEST(TextTables, TheDesktopEntryHasItsItalianTexts) {
    // The source tree's entry, found from the tests' data folder (which may not exist itself).
    QFile f(QDir::cleanPath(QStringLiteral(SONARO_TEST_DATA "/../../packaging/sonaro.desktop")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QHash<QString, QString> entry;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0) entry.insert(line.left(eq), line.mid(eq + 1));
    }
    EXPECT_EQ(entry.value("Name[it]"), "Sonaro");
    for (const char *key : {"GenericName", "Comment", "Keywords"}) {
        const QString english = entry.value(QLatin1String(key)),
                      italian = entry.value(key + QStringLiteral("[it]"));
        EXPECT_FALSE(italian.trimmed().isEmpty()) << key;
        EXPECT_NE(italian, english) << key;
    }
}

}  // namespace
