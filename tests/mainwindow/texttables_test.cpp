// The language tables against the texts the program looks up: every key the program asks for has
// its Italian text, and no table holds a key the program never asks for. The keys are the ones the
// lookups name in the code (sonaro::texts::enrolled), so a new text shows here without a list.
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include "app/tidbits.h"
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

}  // namespace
