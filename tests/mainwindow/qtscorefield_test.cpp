// The real score field's colouring: the runs are laid over the text without editing it, follow
// the text as it is edited, and those in view are shown wherever the field is scrolled or sized.
#include "mainwindow/qtscorefield.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include "engine/scoreengine.h"

namespace {

class ScoreFieldColours : public ::testing::Test {
  protected:
    void SetUp() override {
        edit.setLineWrapMode(QTextEdit::WidgetWidth);
        edit.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        edit.resize(320, 140);
        edit.show();
        QApplication::processEvents();
    }
    void colour(const QString &score) {
        edit.setPlainText(score);
        QApplication::processEvents();
        runs = tagColorRuns(score.toStdU32String());
        field.applyColors(runs);
        QApplication::processEvents();
    }
    // What the field paints at a position: black, or the last extra selection over it.
    uint32_t colourAt(int pos) const {
        uint32_t c = 0x000000;
        for (const QTextEdit::ExtraSelection &sel : edit.extraSelections())
            if (pos >= sel.cursor.selectionStart() && pos < sel.cursor.selectionEnd())
                c = sel.format.foreground().color().rgb() & 0xFFFFFF;
        return c;
    }
    sonaro::EditField edit{nullptr};
    QtScoreField field{&edit};
    std::vector<ColorRun> runs;
};

TEST_F(ScoreFieldColours, ColouringIsNoEditOfTheScore) {
    for (bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "undo on" : "undo off");
        edit.document()->setUndoRedoEnabled(undo);
        edit.setPlainText(QStringLiteral("C,v+10vD,i41iE,t+20tF"));
        edit.document()->setModified(false);
        int changes = 0;
        const auto c = QObject::connect(&edit, &QTextEdit::textChanged, [&] { ++changes; });
        field.applyColors(tagColorRuns(U"C,v+10vD,i41iE,t+20tF"));
        QApplication::processEvents();
        QObject::disconnect(c);
        EXPECT_EQ(changes, 0);
        EXPECT_FALSE(edit.document()->isModified());
        EXPECT_FALSE(edit.document()->isUndoAvailable());
        EXPECT_EQ(colourAt(2), 0xFF2828u);  // and the colours are there
    }
}

// A tag put in with its colour written into the text passes that colour on to what is typed after
// it; colouring puts the text beneath back to black, leaving the runs to colour the tags.
TEST_F(ScoreFieldColours, ColouringPutsColoursWrittenIntoTheTextBackToBlack) {
    edit.setPlainText(QStringLiteral("C,"));
    QTextCursor end(edit.document());
    end.movePosition(QTextCursor::End);
    edit.setTextCursor(end);
    edit.setSelTextColor(sonaro::Rgb{0xFF2828});
    edit.setSelText(QStringLiteral("v+8v"));
    edit.setSelStart(6);
    edit.insertPlainText(QStringLiteral("4F"));  // typed after the tag: red too
    const auto written = [&](int pos) {
        QTextCursor c(edit.document());
        c.setPosition(pos + 1);
        return c.charFormat().foreground().color().rgb() & 0xFFFFFF;
    };
    ASSERT_EQ(written(6), 0xFF2828u);
    int changes = 0;
    const auto counted = QObject::connect(&edit, &QTextEdit::textChanged, [&] { ++changes; });
    const QString score = edit.toPlainText();
    field.applyColors(tagColorRuns(score.toStdU32String()));
    QApplication::processEvents();
    QObject::disconnect(counted);
    EXPECT_EQ(edit.toPlainText(), score);
    for (int pos : {0, 2, 5, 6, 7}) EXPECT_EQ(written(pos), 0x000000u) << pos;
    EXPECT_EQ(colourAt(3), 0xFF2828u);  // the tag keeps its colour, as a run
    EXPECT_EQ(colourAt(6), 0x000000u);
}

TEST_F(ScoreFieldColours, ColoursFollowTheTextAsItIsEdited) {
    colour(QStringLiteral("C,v+10vD,i41iE"));
    edit.setFocus();
    QTextCursor c = edit.textCursor();
    c.setPosition(0);
    edit.setTextCursor(c);
    QTest::keyClicks(&edit, QStringLiteral("4A,"));  // typed before every tag
    QApplication::processEvents();
    EXPECT_EQ(colourAt(3), 0x000000u);  // "C"
    EXPECT_EQ(colourAt(5), 0xFF2828u);  // v+10v
    EXPECT_EQ(colourAt(9), 0xFF2828u);
    EXPECT_EQ(colourAt(10), 0x000000u);  // "D"
    EXPECT_EQ(colourAt(12), 0x17C713u);  // i41i
    EXPECT_EQ(colourAt(15), 0x17C713u);
    EXPECT_EQ(colourAt(16), 0x000000u);
    // Removing a tag takes its colour with it; the next one keeps its own.
    c.setPosition(5);
    c.setPosition(10, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("4A,C,D,i41iE"));
    EXPECT_EQ(colourAt(5), 0x000000u);
    EXPECT_EQ(colourAt(7), 0x17C713u);
    EXPECT_EQ(colourAt(11), 0x000000u);
}

// A note written right after a coloured tag, or right before one, is no part of the tag.
TEST_F(ScoreFieldColours, TextPutInAtTheEdgeOfATagStaysBlack) {
    struct Case {
        const char *name;
        int at;       // where the note goes
        int tagFrom;  // where the tag starts afterwards
    } cases[] = {{"after the tag", 7, 2}, {"before the tag", 2, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        colour(QStringLiteral("C,v+10vD,i41iE"));
        edit.setSelStart(c.at);
        edit.setSelText(QStringLiteral("4A,"));
        QApplication::processEvents();
        for (int pos = c.at; pos < c.at + 3; ++pos) EXPECT_EQ(colourAt(pos), 0x000000u) << pos;
        for (int pos = c.tagFrom; pos < c.tagFrom + 5; ++pos) EXPECT_EQ(colourAt(pos), 0xFF2828u) << pos;
    }
}

// Laying out a long score again is mostly shaping its glyphs, which a score does without; the
// field keeps to that through every change of its font.
TEST_F(ScoreFieldColours, ScoreIsLaidOutUnshapedWhateverItsFont) {
    const auto unshaped = [&] {
        const QFont f = edit.document()->defaultFont();
        return (f.styleStrategy() & QFont::PreferNoShaping) && !f.kerning();
    };
    EXPECT_TRUE(unshaped());
    edit.setTextSize(18);
    EXPECT_TRUE(unshaped());
    edit.setFont(QFont(QStringLiteral("Sans"), 9));
    EXPECT_TRUE(unshaped());
    edit.setLongText(false);  // a field of ordinary text is shaped as ever
    EXPECT_FALSE(unshaped());
}

// Every run that reaches into the view is shown with its colour, and far fewer than all are.
void expectViewColoured(const sonaro::EditField &edit, const std::vector<ColorRun> &runs) {
    const QRect view = edit.viewport()->rect();
    const int first = edit.cursorForPosition(view.topLeft()).position();
    const int last = edit.cursorForPosition(view.bottomRight()).position();
    ASSERT_LT(first, last);
    const QList<QTextEdit::ExtraSelection> shown = edit.extraSelections();
    int inView = 0;
    for (const ColorRun &r : runs) {
        if (r.start + r.length <= first || r.start > last) continue;
        ++inView;
        const bool found = std::any_of(shown.begin(), shown.end(), [&](const QTextEdit::ExtraSelection &s) {
            return s.cursor.selectionStart() == r.start && s.cursor.selectionEnd() == r.start + r.length &&
                   (s.format.foreground().color().rgb() & 0xFFFFFF) == r.rgb;
        });
        EXPECT_TRUE(found) << "run at " << r.start << " in view " << first << ".." << last;
    }
    EXPECT_GT(inView, 0);
    EXPECT_LT(shown.size(), static_cast<qsizetype>(runs.size()) / 4);
}

TEST_F(ScoreFieldColours, LongScoreShowsTheRunsInViewWhereverItIsScrolledOrSized) {
    QString score;
    for (int i = 0; i < 3000; ++i)
        score += i % 3 == 0   ? QStringLiteral("v+10v4C,")
                 : i % 3 == 1 ? QStringLiteral("i41i4D,")
                              : QStringLiteral("\u20224E,");
    score += QStringLiteral("t+20t4F");
    colour(score);
    QScrollBar *bar = edit.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Growing the field at the top moves no scroll bar: the field itself must tell of it.
    struct Case {
        const char *name;
        int width, height;  // of the field
        double part;        // how far down it is scrolled
    } cases[] = {{"top", 320, 140, 0.0}, {"taller, top", 320, 420, 0.0},   {"middle", 320, 140, 0.5},
                 {"end", 320, 140, 1.0}, {"narrower, end", 200, 140, 1.0}, {"wider, middle", 480, 140, 0.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        edit.resize(c.width, c.height);
        QApplication::processEvents();
        bar->setValue(static_cast<int>(bar->maximum() * c.part));
        QApplication::processEvents();
        expectViewColoured(edit, runs);
    }
    // The last tag, at the very end of the score.
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    EXPECT_EQ(colourAt(static_cast<int>(score.size()) - 3), 0x1E00FDu);
}

// Setting a new text on a scored, scrolled field moves its scroll bar while the document is still
// being emptied: the colours must not touch the document's cursors then (they were freed under it,
// and the next new text wrote into freed memory).
TEST_F(ScoreFieldColours, NewTextOverAScrolledColouredScoreIsSafe) {
    QString score;
    for (int i = 0; i < 2000; ++i) score += i % 2 ? QStringLiteral("v+10v4C,") : QStringLiteral("i41i4D,");
    for (int round = 0; round < 4; ++round) {
        colour(score);
        edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
        QApplication::processEvents();
        edit.setPlainText(QString());
        QApplication::processEvents();
        edit.setPlainText(score);
        edit.setPlainText(QStringLiteral("C,D"));
        QApplication::processEvents();
    }
    colour(score);
    expectViewColoured(edit, runs);
}

}  // namespace
