// The find and go-to windows are plain widgets, placed by hand at the sizes of their layout: every
// label and button caption must fit its place in the fonts used here, in English and in Italian,
// where the find window is wider.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "app/tidbits.h"
#include "editing/findwin.h"
#include "editing/gotowin.h"
#include "mainwindow/mainwin.h"
#include "platform/texts.h"
#include "support/scripteddialogs.h"

namespace {

QStringList captionsThatDoNotFit(const QWidget &window) {
    QStringList bad;
    const auto check = [&](const QWidget &c, int need, int room, const QString &text) {
        if (need > room)
            bad << QStringLiteral("%1 \"%2\": needs %3, has %4")
                       .arg(c.objectName(), text)
                       .arg(need)
                       .arg(room);
    };
    for (const QLabel *l : window.findChildren<QLabel *>()) {
        if (l->text().isEmpty() || !l->isVisibleTo(&window)) continue;
        const QFontMetrics fm(l->font());
        if (l->wordWrap()) {
            const QRect r = fm.boundingRect(QRect(0, 0, l->width(), 10000), Qt::TextWordWrap, l->text());
            check(*l, r.height(), l->height(), l->text());
        } else {
            for (const QString &line : l->text().split('\n'))
                check(*l, fm.horizontalAdvance(line.trimmed()), l->width(), line);
        }
    }
    for (const QPushButton *b : window.findChildren<QPushButton *>())
        if (!b->text().isEmpty() && b->isVisibleTo(&window))
            check(*b, QFontMetrics(b->font()).horizontalAdvance(b->text()) + 6, b->width(), b->text());
    return bad;
}

class FindCaptions : public ::testing::TestWithParam<const char *> {
  protected:
    void SetUp() override {
        sonaro::texts::setLanguage(GetParam());
        tidbits::gItalian = tidbits::italianInUse();
        w = mainWin::instance();
    }
    void TearDown() override {
        delete FindWin::existing();
        delete w;
        sonaro::texts::setLanguage("");
        tidbits::gItalian = false;
    }
    sonaro::ScopedScriptedDialogs dialogs;  // no real question may wait for an answer
    mainWin *w = nullptr;
};

TEST_P(FindCaptions, FindWindowCaptionsFit) {
    FindWin *f = FindWin::instance(*w);
    f->showFind();
    const QStringList bad = captionsThatDoNotFit(*f);
    EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();
}

TEST_P(FindCaptions, GoToWindowCaptionsFitInBothModes) {
    for (const bool music : {true, false}) {
        SCOPED_TRACE(music ? "Music" : "RTTTL Ringtones");
        w->EditField1()->setText(QString());  // a mode change over notes would ask first
        w->targetBtn(music ? 0 : 1)->setValue(true);
        w->EditField1()->setText(music ? QStringLiteral("C*E,D,\u2022E,F") : QStringLiteral("C,D,E"));
        ASSERT_TRUE(w->runMenuHandler(QStringLiteral("_editGoTo_Action"), -1));
        gotoWin *g = gotoWin::current();
        ASSERT_NE(g, nullptr);
        const QStringList bad = captionsThatDoNotFit(*g);
        EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();
        g->close();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, FindCaptions, ::testing::Values("en", "it"));

}  // namespace
