// How the main window looks whatever the desktop: legible under a dark theme, sharp on a screen
// with two device pixels to the pixel.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include "app/pictures.h"
#include "app/tidbits.h"
#include "editing/findwin.h"
#include "editing/gotowin.h"
#include "mainwindow/mainwin.h"
#include "platform/texts.h"

namespace {

QPalette darkPalette() {
    QPalette p(QColor(0xE0, 0xE0, 0xE0), QColor(0x35, 0x35, 0x35), QColor(0x50, 0x50, 0x50),
               QColor(0x20, 0x20, 0x20), QColor(0x2A, 0x2A, 0x2A), QColor(0xE0, 0xE0, 0xE0),
               QColor(0xFF, 0xFF, 0xFF), QColor(0x23, 0x23, 0x23), QColor(0x35, 0x35, 0x35));
    return p;
}

int luma(QRgb c) {
    return qGray(c);
}

// The darkest ink in a place: the black captions and the pictures' outlines.
int darkestIn(const QImage &img, const QRect &r) {
    int lo = 255;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) lo = std::min(lo, luma(img.pixel(x, y)));
    return lo;
}

class Look : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = QApplication::palette();
        // The desktop's dark theme is in force before the window is made.
        QApplication::setPalette(darkPalette());
        w = mainWin::instance();
    }
    void TearDown() override {
        delete w;
        QApplication::setPalette(saved);
    }
    const sonaro::Canvas *canvasShowing(const sonaro::Picture *p) const {
        for (const auto &c : w->controls())
            if (auto *cv = dynamic_cast<sonaro::Canvas *>(c.get()); cv && cv->backdrop() == p) return cv;
        return nullptr;
    }
    QPalette saved;
    mainWin *w = nullptr;
};

// The find and go-to windows are plain widgets, not made from layout records: they keep the light
// colours too, so that their texts and fields look as the main window's do.
TEST_F(Look, TheFindAndGoToWindowsStayLightUnderADarkTheme) {
    w->show();
    FindWin *f = FindWin::instance(*w);
    f->showFind();
    ASSERT_TRUE(w->runMenuHandler(QStringLiteral("_editGoTo_Action"), -1));
    QApplication::processEvents();
    for (QWidget *win : {static_cast<QWidget *>(f), static_cast<QWidget *>(gotoWin::current())}) {
        ASSERT_NE(win, nullptr);
        const QImage shot = win->grab().toImage();
        EXPECT_GT(luma(shot.pixel(2, shot.height() - 2)), 200) << win->objectName().toStdString();
    }
    gotoWin::current()->close();
    delete f;
}

TEST_F(Look, CaptionsAndPicturesStandOutFromTheWindowUnderADarkTheme) {
    w->canvas("Canvas2")->setBackdrop(speakerOff());
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // A theme changed while the program runs does not reach the window either.
    QApplication::setPalette(darkPalette());
    QApplication::processEvents();
    const QImage shot = w->content()->grab().toImage();

    // The window's ground is light, so the black captions and the dark ink of the pictures read.
    const int ground = luma(shot.pixel(2, shot.height() - 2));
    EXPECT_GT(ground, 200);
    int blackCaptions = 0;
    for (const auto &c : w->controls()) {
        auto *t = dynamic_cast<sonaro::StaticText *>(c.get());
        if (!t || t->text().trimmed() != QLatin1String("Base-Note:")) continue;
        if (t->textColor() != sonaro::Rgb{0}) continue;  // the white shadow copy
        ++blackCaptions;
        EXPECT_GE(ground - darkestIn(shot, t->rect()), 150) << t->qualifiedName().toStdString();
    }
    EXPECT_EQ(blackCaptions, 1);
    const sonaro::Canvas *notes = canvasShowing(newNotes());
    ASSERT_NE(notes, nullptr);
    EXPECT_GE(ground - darkestIn(shot, notes->rect()), 150);
    EXPECT_GE(ground - darkestIn(shot, w->canvas("Canvas2")->rect()), 150);

    // The speed button's caption, whichever row is chosen, has room beside the menu arrow.
    const sonaro::BevelButton *speed = w->DebugMenu();
    EXPECT_EQ(speed->captionRect().left(), 4);
    ASSERT_EQ(speed->listCount(), 3);
    for (int i = 0; i < speed->listCount(); ++i)
        EXPECT_LE(QFontMetrics(speed->font()).horizontalAdvance(speed->list(i)), speed->captionRect().width())
            << speed->list(i).toStdString();
}

// The middle brightness of what a widget shows: its ground, whatever few rows are highlighted.
int medianLuma(QWidget &wd) {
    const QImage shot = wd.grab().toImage();
    std::vector<int> lumas;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) lumas.push_back(luma(shot.pixel(x, y)));
    if (lumas.empty()) return -1;
    std::nth_element(lumas.begin(), lumas.begin() + lumas.size() / 2, lumas.end());
    return lumas[lumas.size() / 2];
}

TEST_F(Look, OpenListsAndMenusAreLightUnderADarkThemeToo) {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    sonaro::PopupMenu *pop = w->popup("instrumPop");
    pop->showPopup();
    ASSERT_TRUE(pop->view()->isVisible());
    EXPECT_GT(medianLuma(*pop->view()), 200);
    pop->hidePopup();
    QMenu *speeds = w->DebugMenu()->menu();
    ASSERT_NE(speeds, nullptr);
    speeds->popup(w->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(speeds));
    EXPECT_GT(medianLuma(*speeds), 200);
    speeds->hide();
}

TEST_F(Look, AtTwoDevicePixelsToThePixelThePicturesShowTheirDoubleDrawing) {
    // Read straight from the file, apart from the program's own loading.
    QImage twice(QStringLiteral(":/pictures/newNotes@2x.png"));
    ASSERT_FALSE(twice.isNull());
    twice = twice.convertToFormat(QImage::Format_RGB32);
    const sonaro::Canvas *notes = canvasShowing(newNotes());
    ASSERT_NE(notes, nullptr);
    ASSERT_EQ(twice.size(), notes->size() * 2);

    QImage shot(twice.size(), QImage::Format_RGB32);
    shot.setDevicePixelRatio(2.0);
    shot.fill(Qt::white);
    const_cast<sonaro::Canvas *>(notes)->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    // White is see-through in the file: every other pixel must come out as drawn.
    int inked = 0, same = 0;
    for (int y = 0; y < twice.height(); ++y)
        for (int x = 0; x < twice.width(); ++x) {
            if ((twice.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
            ++inked;
            if (shot.pixel(x, y) == twice.pixel(x, y)) ++same;
        }
    EXPECT_GT(inked, 200);
    EXPECT_EQ(same, inked);
}

}  // namespace

namespace {

TEST(SpeedButton, ItsCaptionStartsFourPixelsInAndTwoInItalian) {
    for (const char *lang : {"en", "it"}) {
        sonaro::texts::setLanguage(lang);
        tidbits::gItalian = tidbits::italianInUse();
        mainWin *w = mainWin::instance();
        const int inset = tidbits::gItalian ? 2 : 4;
        EXPECT_EQ(w->DebugMenu()->captionDelta(), inset) << lang;
        EXPECT_EQ(w->DebugMenu()->captionRect().left(), inset) << lang;
        delete w;
    }
    sonaro::texts::setLanguage("");
    tidbits::gItalian = false;
}

TEST(ScoreSize, TheScoreIsShownAtTheSizeInUseAfterEachCaretMove) {
    mainWin *w = mainWin::instance();
    sonaro::EditField *f = w->EditField1();
    w->sizeInUse = 12;
    f->setText("C5,D5,E5");
    f->setSelStart(3);  // a caret move
    EXPECT_EQ(f->textSize(), 12);
    EXPECT_EQ(QFontInfo(f->document()->defaultFont()).pixelSize(), 12);
    f->setTextSize(9);  // changed by other means: the next caret move puts it back
    f->setSelStart(6);
    EXPECT_EQ(f->textSize(), 12);
    delete w;
}

}  // namespace
