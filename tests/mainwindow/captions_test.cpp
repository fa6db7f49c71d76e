// Every caption fits its control in the fonts used here: nothing is cut.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>

#include "app/loaderwin.h"
#include "app/tidbits.h"
#include "documents/savewin.h"
#include "editing/basenote.h"
#include "mainwindow/mainwin.h"
#include "platform/fonts.h"
#include "platform/texts.h"
#include "shell/tutorialwin.h"

namespace {

void checkFit(QStringList &bad, const sonaro::Control &c, int need, int room, const QString &text) {
    if (need > room)
        bad << QStringLiteral("%1 \"%2\": needs %3, has %4").arg(c.qualifiedName(), text).arg(need).arg(room);
}

// The captions of a window's controls: labels, buttons, check boxes, group boxes and pop-up rows.
QStringList controlCaptionsThatDoNotFit(const sonaro::Window &w) {
    QStringList bad;
    const auto check = [&](const sonaro::Control &c, int need, int room, const QString &text) {
        checkFit(bad, c, need, room, text);
    };
    for (const auto &c : w.controls()) {
        if (auto *t = dynamic_cast<sonaro::StaticText *>(c.get())) {
            const QFontMetrics fm(t->font());
            // A trailing blank that does not fit cuts nothing the user sees.
            for (const QString &line : t->text().split('\n'))
                check(*t, fm.horizontalAdvance(line.trimmed()), t->width(), line);
            check(*t, fm.height(), t->height(), QStringLiteral("(line height)"));
        } else if (auto *bb = dynamic_cast<sonaro::BevelButton *>(c.get()); bb && !bb->caption().isEmpty()) {
            // The button draws its caption in its caption place, beside a menu arrow and inset as
            // its record says; every row of its menu may become the caption.
            QStringList shown{bb->caption()};
            for (int i = 0; i < bb->listCount(); ++i) shown << bb->list(i);
            for (const QString &t : shown)
                check(*c, QFontMetrics(bb->font()).horizontalAdvance(t), bb->captionRect().width(), t);
        } else if (auto *pb = dynamic_cast<QPushButton *>(c->widget()); pb && !pb->text().isEmpty()) {
            const int indicator = pb->menu() ? pb->style()->pixelMetric(QStyle::PM_MenuButtonIndicator) : 0;
            check(*c, QFontMetrics(pb->font()).horizontalAdvance(pb->text()) + indicator + 6, c->width(),
                  pb->text());
        } else if (auto *b = dynamic_cast<QAbstractButton *>(c->widget()); b && !b->text().isEmpty()) {
            // Check boxes and radio buttons: the indicator, its spacing and the caption.
            const bool radio = dynamic_cast<QRadioButton *>(b) != nullptr;
            const QStyle *st = b->style();
            const int indicator =
                st->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth,
                                nullptr, b) +
                st->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing,
                                nullptr, b);
            check(*c, indicator + QFontMetrics(b->font()).horizontalAdvance(b->text()), c->width(),
                  b->text());
        } else if (auto *g = dynamic_cast<QGroupBox *>(c->widget()); g && !g->title().isEmpty()) {
            check(*c, QFontMetrics(g->font()).horizontalAdvance(g->title()) + 16, c->width(), g->title());
        } else if (auto *p = dynamic_cast<sonaro::PopupMenu *>(c.get())) {
            // The closed pop-up shows the chosen row beside its arrow; the row is not chosen here,
            // since choosing runs the pop-up's Change handler (a tutorial topic plays its example).
            for (int i = 0; i < p->listCount(); ++i)
                check(*p, QFontMetrics(p->font()).horizontalAdvance(p->list(i)) + 30, p->width(), p->list(i));
        }
    }
    return bad;
}

QStringList captionsThatDoNotFit(mainWin &w) {
    QStringList bad = controlCaptionsThatDoNotFit(w);
    const auto check = [&](const sonaro::Control &c, int need, int room, const QString &text) {
        checkFit(bad, c, need, room, text);
    };
    // The tool buttons' faces, in the font they are painted with.
    const QFontMetrics small(sonaro::fonts::smallSystemFont());
    const struct {
        const char *name;
        QStringList captions;
    } faces[] = {{"testBtn", {"Test (X)", "Test ON"}},
                 {"jollyRect", {mainWin::kExtraKeys()}},
                 {"ChordBtn", {mainWin::kChordZ(), mainWin::kChordsOn()}},
                 {"BarBtn", {mainWin::kInsBar()}},
                 {"pauseBtn", {mainWin::kInsPause()}}};
    for (const auto &f : faces)
        for (const QString &cap : f.captions) {
            const sonaro::Canvas *c = w.canvas(f.name);
            // Left of the caption stays clear for the face's state pixel at (8, 8).
            check(*c, small.horizontalAdvance(cap) + 2 * 9, c->width(), cap);
        }
    const sonaro::Canvas *ring = w.canvas("ringCanvas");
    check(*ring, small.horizontalAdvance(mainWin::kUsual()) + 2 * 29, ring->width(), mainWin::kUsual());
    return bad;
}

class Captions : public ::testing::TestWithParam<const char *> {
  protected:
    void TearDown() override {
        sonaro::texts::setLanguage("");
        tidbits::gItalian = false;
    }
};

TEST_P(Captions, EveryCaptionFitsItsControlInTheLinuxFonts) {
    sonaro::texts::setLanguage(GetParam());
    tidbits::gItalian = tidbits::italianInUse();
    mainWin *w = mainWin::instance();
    // The texts that the start-up and the base-note choices put into the controls.
    w->Label(14)->setText("d=16");
    w->Label(21)->setText("d=16");
    w->Label(26)->setText("127");
    w->Label(1)->setText("190");
    w->Label(15)->setText(mainWin::kToStop());
    w->ResultFld()->setText(mainWin::kBar() + "888   " + mainWin::kNote() + "8888");
    QStringList bad = captionsThatDoNotFit(*w);
    // The note-duration table as the helper box writes it on either base note.
    w->helperBox()->setValue(true);
    for (int base : {1, 0}) {
        w->popup("BasePop")->setListIndex(base);
        w->feature<BaseNote>()->setTable();
        bad << captionsThatDoNotFit(*w);
    }
    EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();
    delete w;
}

// The Italian texts of the tutorial, the save-format sheet and the loading notice, whose words are
// mostly longer than the English ones the layouts were made for.
TEST(ItalianCaptions, EveryCaptionOfTheTutorialTheSaveSheetAndTheNoticeFits) {
    struct Restore {
        ~Restore() {
            sonaro::texts::setLanguage("");
            tidbits::gItalian = false;
        }
    } restore;
    sonaro::texts::setLanguage("it");
    tidbits::gItalian = tidbits::italianInUse();
    mainWin *w = mainWin::instance();
    QStringList bad;
    shell::tutorialWin *t = shell::tutorialWin::instance(*w);
    bad << controlCaptionsThatDoNotFit(*t);
    t->close();
    bool sheetSeen = false;
    QTimer::singleShot(0, [&] {
        saveWin *s = saveWin::current();
        ASSERT_NE(s, nullptr);
        sheetSeen = true;
        bad << controlCaptionsThatDoNotFit(*s);
        s->PushButton2()->click();
    });
    saveWin::showModal(w);
    EXPECT_TRUE(sheetSeen);
    // The notice shows the loading text, and the recolouring text while the tags are recoloured.
    LoaderWin *l = LoaderWin::instance(w);
    bad << controlCaptionsThatDoNotFit(*l);
    l->findAs<sonaro::StaticText>(QStringLiteral("StaticText1"))->setText(mainWin::kReapplyClr());
    bad << controlCaptionsThatDoNotFit(*l);
    l->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();
    delete w;
}

INSTANTIATE_TEST_SUITE_P(Languages, Captions, ::testing::Values("en", "it"));

TEST(Fonts, TheSmallSystemFontIsTwoSmallerThanTheSystemFont) {
    EXPECT_EQ(sonaro::fonts::systemFont().pixelSize() - sonaro::fonts::smallSystemFont().pixelSize(), 2);
    EXPECT_EQ(sonaro::fonts::controlFont("smallsystem", 0, false, false, false).pixelSize(),
              sonaro::fonts::smallSystemFont().pixelSize());
    EXPECT_EQ(sonaro::fonts::controlFont("System", 0, true, false, false).pixelSize(),
              sonaro::fonts::systemFont().pixelSize());
    EXPECT_TRUE(sonaro::fonts::controlFont("System", 0, true, false, false).bold());
}

}  // namespace
