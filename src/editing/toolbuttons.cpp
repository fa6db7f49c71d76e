#include "editing/toolbuttons.h"

#include <QFontMetrics>
#include <QPainter>

#include "mainwindow/mainwin.h"
#include "platform/fonts.h"

using sonaro::Canvas;
using sonaro::Control;
using sonaro::Rgb;

namespace {
QString testCaption() {
    return QStringLiteral("Test (X)");
}
// The five buttons, each with its caption and the face it shows until its state is first painted.
const struct {
    const char *name;
    QString (*caption)();
    Rgb firstFace;
} kToolButtons[] = {{"BarBtn", &mainWin::kInsBar, ToolButtons::kDisabledFace},
                    {"ChordBtn", &mainWin::kChordZ, ToolButtons::kDisabledFace},
                    {"testBtn", &testCaption, ToolButtons::kNormalFace},
                    {"jollyRect", &mainWin::kExtraKeys, ToolButtons::kNormalFace},
                    {"pauseBtn", &mainWin::kInsPause, ToolButtons::kNormalFace}};
}  // namespace

std::unique_ptr<WindowFeature> ToolButtons::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new ToolButtons(w, r));
}

ToolButtons::ToolButtons(mainWin &w, HandlerRegistry &r) : w_(w) {
    for (const char *n :
         {"testBtn_Paint", "jollyRect_Paint", "ChordBtn_Paint", "BarBtn_Paint", "pauseBtn_Paint"})
        r.paint(n, [this](Control &c, QPainter &g) { drawFace(g, c); });
    r.plain("TimerBtnEnable_Action", [this](Control &) { timerBtnEnable(); });

    // What the buttons do comes with note entry; until then a press passes through.
    const auto letPass = [](Control &, int, int) { return false; };
    const auto noUp = [](Control &, int, int) {};
    const auto nothing = [](Control &) {};
    for (const auto &b : kToolButtons) {
        r.down((QByteArray(b.name) + "_MouseDown").constData(), letPass);
        r.up((QByteArray(b.name) + "_MouseUp").constData(), noUp);
    }
    r.plain("ChordBtn_MouseEnter", nothing);
    r.plain("TimerTest_Action", nothing);
    r.plain("TimerChord_Action", nothing);
}

void ToolButtons::opened() {
    for (const auto &b : kToolButtons) faces_[w_.canvas(b.name)] = {b.firstFace, b.caption()};
}

void ToolButtons::timerBtnEnable() {
    if (w_.targetBtn(1)->value()) {
        w_.canvas("BarBtn")->setEnabled(false);
        w_.canvas("ChordBtn")->setEnabled(false);
    }
    if (w_.playing()) {
        w_.canvas("testBtn")->setEnabled(false);
        w_.canvas("jollyRect")->setEnabled(false);
    }
    for (const auto &b : kToolButtons) {
        Canvas *c = w_.canvas(b.name);
        toggleClr(c, c->enabled() ? kNormalFace : kDisabledFace, b.caption());
    }
}

void ToolButtons::toggleClr(Canvas *c, Rgb fill, const QString &caption) {
    faces_[c] = {fill, caption};
    c->update();
}

Rgb ToolButtons::faceColor(const Canvas *c) const {
    const auto it = faces_.find(c);
    return it == faces_.end() ? Rgb{0xFFFFFF} : it->second.fill;
}

QString ToolButtons::faceCaption(const Canvas *c) const {
    const auto it = faces_.find(c);
    return it == faces_.end() ? QString() : it->second.caption;
}

void ToolButtons::drawFace(QPainter &g, const Control &c) const {
    const auto it = faces_.find(&c);
    if (it == faces_.end()) return;
    const Rgb fill = it->second.fill;
    const int w = c.width(), h = c.height();
    const bool raised = fill == kNormalFace || fill == kDisabledFace;
    const QColor light(0xEE, 0xEE, 0xEE), dark(0x90, 0x90, 0x90);
    g.fillRect(0, 0, w, 2, raised ? light : dark);
    g.fillRect(0, 0, 2, h, raised ? light : dark);
    g.setPen(raised ? dark : light);
    g.drawLine(1, h - 2, w, h - 2);
    g.drawLine(0, h - 1, w, h - 1);
    g.drawLine(w - 1, 0, w - 1, h);
    g.drawLine(w - 2, 1, w - 2, h - 2);
    g.fillRect(2, 2, w - 4, h - 4, fill.toQColor());
    const bool grey = fill == kDisabledFace || fill == Rgb{0xE6E6E6};
    g.setPen(grey ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::black));
    const QFont f = sonaro::fonts::smallSystemFont();
    g.setFont(f);
    const QString caption = it->second.caption;
    const int x = (w - QFontMetrics(f).horizontalAdvance(caption)) / 2;
    g.drawText(x, raised ? 13 : 14, caption);
}
