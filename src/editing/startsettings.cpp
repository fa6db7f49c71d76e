#include "editing/startsettings.h"

#include <QFontMetrics>
#include <QPainter>

#include "app/tidbits.h"
#include "engine/mplayer.h"
#include "mainwindow/mainwin.h"
#include "platform/fonts.h"

using sonaro::Control;
using sonaro::Rgb;

std::unique_ptr<WindowFeature> StartSettings::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new StartSettings(w, r));
}

StartSettings::StartSettings(mainWin &w, HandlerRegistry &r) : w_(w) {
    r.plain("Label_Open", [](Control &c) {
        auto &l = static_cast<sonaro::StaticText &>(c);
        if (c.index() == 15) {
            l.setTextColor(Rgb{0x1E00FD});
            l.setText(QString());
        } else if (c.index() == 16) {
            l.setText(QString());
        }
    });
    r.plain("instrumPop_Open", [this](Control &c) {
        auto &p = static_cast<sonaro::PopupMenu &>(c);
        const QStringList names = tidbits::instrList().split(QLatin1Char(','));
        const QStringList programs = QString::fromLatin1(tidbits::kInstrPrograms).split(QLatin1Char(','));
        for (qsizetype i = 0; i < names.size() && i < programs.size(); ++i) p.addRow(names[i], programs[i]);
        w_.addDrumKit(&p);
    });
    r.plain("targetBtn_Open", [](Control &c) {
        if (c.index() == 1 && tidbits::gItalian) c.setLeft(c.left() - 4);
    });
    // The range bracket shows in ring-tone mode only; the refusal of a score with Music-only
    // notation comes with the mode rules.
    r.plain("targetBtn_Action", [this](Control &) {
        w_.canvas("ringCanvas")->setVisible(w_.targetBtn(1)->value());
        w_.setBtnCaptions();
    });
    // The start values write their labels whenever they change, so no placeholder stays.
    r.plain("VolSlider_ValueChanged", [this](Control &) {
        w_.thePlayer().velocity = w_.VolSlider()->value();
        w_.Label(26)->setText(QString::number(w_.VolSlider()->value()));
    });
    r.plain("tempoSlider_ValueChanged", [this](Control &) {
        w_.thePlayer().tempo = w_.tempoSlider()->value();
        w_.Label(1)->setText(QString::number(w_.tempoSlider()->value()));
    });
    r.plain("colorBtn_Action", [this](Control &) { w_.doColoring(); });
    r.paint("ringCanvas_Paint", [](Control &c, QPainter &g) {
        const int w = c.width(), h = c.height(), arm = tidbits::gItalian ? 40 : 28;
        g.setPen(QColor(0x1E, 0x00, 0xFD));
        g.drawLine(0, 7, arm, 7);
        g.drawLine(w - arm, 7, w, 7);
        g.drawLine(0, 7, 0, h);
        g.drawLine(w - 1, 7, w - 1, h);
        const QFont f = sonaro::fonts::smallSystemFont();
        g.setFont(f);
        const QString t = mainWin::kUsual();
        g.drawText((w - QFontMetrics(f).horizontalAdvance(t)) / 2, 10, t);
    });

    // The instrument question, the mode rules, the tempo snap and the helper texts come with
    // their own work; until then these change nothing and a press passes through.
    const auto nothing = [](Control &) {};
    const auto letPass = [](Control &, int, int) { return false; };
    for (const char *n : {"instrumPop_Change", "helperBox_Action", "TimerTempo_Action"}) r.plain(n, nothing);
    for (const char *n : {"VolSlider_MouseDown", "tempoSlider_MouseDown", "instrumPop_MouseDown",
                          "targetBtn_MouseDown", "helperBox_MouseDown"})
        r.down(n, letPass);
}
