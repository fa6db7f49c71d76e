#include "mainwindow/mainwin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QMenuBar>
#include <QPainter>
#include <QStandardPaths>

#include "app/menubar1.h"
#include "app/pictures.h"
#include "app/tidbits.h"
#include "engine/mplayer.h"
#include "mainwindow/playchain.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"

using sonaro::Canvas;
using sonaro::Control;
using sonaro::Rgb;

namespace {
mainWin *theOne = nullptr;

constexpr Rgb kNormalFace{0xFFFFFF}, kDisabledFace{0xFBFBFB};
const char *const kToolButtons[] = {"BarBtn", "ChordBtn", "testBtn", "jollyRect", "pauseBtn"};
}  // namespace

mainWin *mainWin::instance() {
    if (!theOne) theOne = new mainWin();
    return theOne;
}

bool mainWin::exists() {
    return theOne != nullptr;
}

mainWin::mainWin() : player_(std::make_unique<mPlayer>()) {
    // Closing the window ends it; the next reference makes a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("mainWin"));
    Layout();
    CreateControls();
    AddMenuHandlers();
    openControls();
    chain_ = std::make_unique<PlayChain>(*this);
    // The value labels show the sliders' values from the start, even when no later value differs.
    Label(26)->setText(QString::number(VolSlider()->value()));
    Label(1)->setText(QString::number(tempoSlider()->value()));
}

mainWin::~mainWin() {
    if (theOne == this) theOne = nullptr;
}

void mainWin::Layout() {
    setMenuBar(makeMenuBar1(this));
    sonaro::RecordWriter r;
    r.i("Placement", 2)
        .i("Width", 702)
        .i("Height", 482)
        .i("MinWidth", 702)
        .i("MinHeight", 482)
        .i("MaxWidth", 702);
    r.i("MaxHeight", 32000)
        .i("Frame", 9)
        .b("Composite", true)
        .b("HasBackColor", false)
        .c("BackColor", 0xFFFBE0);
    r.s("Title", QStringLiteral("Sonaro"))
        .b("Visible", false)
        .b("FullScreen", false)
        .b("MenuBarVisible", true);
    r.b("CloseButton", true).b("Resizeable", true).b("LiveResize", true).b("MaximizeButton", false);
    r.b("MinimizeButton", true).i("MacProcID", 0);
    sonaro::applyRecord(*this, r);
}

void mainWin::CreateControls() {
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
    _CreateControls3();
    // The faces the tool buttons show until something paints another one.
    faces_[canvas("testBtn")] = {kNormalFace, QStringLiteral("Test (X)")};
    faces_[canvas("jollyRect")] = {kNormalFace, kExtraKeys()};
    faces_[canvas("ChordBtn")] = {kDisabledFace, kChordZ()};
    faces_[canvas("BarBtn")] = {kDisabledFace, kInsBar()};
    faces_[canvas("pauseBtn")] = {kNormalFace, kInsPause()};
}

void mainWin::_CreateControls0() {
    build(layoutPart0());
}
void mainWin::_CreateControls1() {
    build(layoutPart1());
}
void mainWin::_CreateControls2() {
    build(layoutPart2());
}
void mainWin::_CreateControls3() {
    build(layoutPart3());
}

void mainWin::build(const std::vector<sonaro::ControlSpec> &specs) {
    const auto extra = [this](const char *cls, QWidget *content) -> std::unique_ptr<Control> {
        const QLatin1String c(cls);
        if (c == QLatin1String("Label"))
            return std::make_unique<sonaro::StaticText>(content, "mainWin.Label");
        if (c == QLatin1String("Statics"))
            return std::make_unique<sonaro::StaticText>(content, "mainWin.Statics");
        if (c == QLatin1String("targetBtn"))
            return std::make_unique<sonaro::RadioButton>(content, "mainWin.targetBtn");
        if (c == QLatin1String("can")) return std::make_unique<sonaro::Rectangle>(content, "mainWin.can");
        if (c == QLatin1String("mPlayer")) {
            auto p = std::make_unique<sonaro::ObjectControl>("mPlayer");
            p->declareInteger(QStringLiteral("instrument"),
                              [this](std::int32_t v) { player_->instrument = v; });
            return p;
        }
        return nullptr;
    };
    if (handlers_.isEmpty()) handlers_ = handlerTable();
    unbound_ += sonaro::buildControls(*this, specs, handlers_, extra);
}

// Menu items are bound to the window's handlers by name once the menu commands exist.
void mainWin::AddMenuHandlers() {}

void mainWin::closeEvent(QCloseEvent *e) {
    // Playback (a whole song, or a debugger step) is inside a handler further down the stack:
    // stop it at the end of its row and close once it has given the window back.
    if (chain_ && chain_->busy()) {
        closeAfterPlay_ = true;
        chain_->requestStop();
        e->ignore();
        return;
    }
    if (chain_ && tidbits::playing && debugBox()->value()) chain_->stopDebugRun();
    sonaro::Window::closeEvent(e);
}

bool mainWin::checkStart() {
    return chain_->checkStart();
}
void mainWin::doPlay() {
    chain_->doPlay();
}
void mainWin::textColoring() {
    chain_->engine().textColoring();
}
void mainWin::setNoteBarResult() {
    chain_->engine().setNoteBarResult();
}
void mainWin::ringMsg() {
    chain_->engine().ringMsg();
}
int mainWin::setTempo(int tempo) {
    return ScoreEngine::setTempo(tempo);
}
int mainWin::setDebugPeriod(int menuValue) {
    return DebugRun::setDebugPeriod(menuValue);
}

void mainWin::resized() {
    sonaro::EditField *f = EditField1();
    if (!f) return;  // still being built
    // One pixel wider for a moment, so that the field lays out its text again.
    f->setWidth(editW + 1);
    timer("TimerResize")->setMode(1);
}

bool mainWin::scoreEmpty() const {
    return EditField1()->text().isEmpty();
}

// ---- helpers ----

void mainWin::enableDisable(bool enable) {
    const QString score = EditField1()->text();
    for (Control *c : {static_cast<Control *>(VolSlider()), static_cast<Control *>(tempoSlider()),
                       find(QStringLiteral("instrumPop")), static_cast<Control *>(targetBtn(0)),
                       static_cast<Control *>(targetBtn(1)), static_cast<Control *>(debugBox())})
        c->setEnabled(enable);
    TitleFld()->setEnabled(tidbits::pHeader ? enable : false);
    EditField1()->setEnabled(enable);
    helperBox()->setEnabled(enable);
    popup("BasePop")->setEnabled(false);
    for (const char *n : {"pauseBtn", "volPop", "tempoPop", "instrPop"})
        find(QLatin1String(n))->setEnabled(enable);
    const bool debugging = debugBox()->value();
    PlayBtn()->setEnabled(debugging ? EditField1()->selLength() < 1 : enable);
    canvas("Canvas2")->setBackdrop(speakerOffDisabled());
    canvas("Canvas3")->setBackdrop(speakerOffDisabled());
    canvas("Canvas4")->setBackdrop(speakerOnDisabled());
    canvas("Canvas8")->setBackdrop(metroDisabled());
    canvas("Canvas9")->setBackdrop(keybrdDisabled());
    canvas("Canvas10")->setBackdrop(metroDisabled());
    canvas("Canvas11")->setBackdrop(keybrdDisabled());
    for (const char *n : {"colorBtn", "testBtn", "jollyRect", "ChordBtn", "BarBtn"})
        find(QLatin1String(n))->setEnabled(false);
    if (enable) {
        const bool tags = score.contains(QLatin1Char('i')) || score.contains(QLatin1Char('v')) ||
                          score.contains(QLatin1Char('t')) || score.contains(QChar(0x2022));
        colorBtn()->setEnabled(tags);
        popup("BasePop")->setEnabled(targetBtn(1)->value());
        canvas("Canvas3")->setBackdrop(speakerOff());
        canvas("Canvas4")->setBackdrop(speakerOn());
        canvas("Canvas10")->setBackdrop(metro());
        canvas("Canvas11")->setBackdrop(keybrd());
        canvas("testBtn")->setEnabled(true);
        canvas("jollyRect")->setEnabled(true);
        if (targetBtn(0)->value()) {
            const bool comma = score.contains(QLatin1Char(','));
            canvas("ChordBtn")->setEnabled(!score.isEmpty());
            for (const char *n : {"BarBtn", "volPop", "tempoPop", "instrPop"})
                find(QLatin1String(n))->setEnabled(comma);
            if (comma) {
                canvas("Canvas2")->setBackdrop(speakerOff());
                canvas("Canvas8")->setBackdrop(metro());
                canvas("Canvas9")->setBackdrop(keybrd());
            }
        }
    }
    setBtnCaptions();
    if (!debugging) {
        Label(15)->setText(enable ? QString() : kToStop());
        Label(16)->setText(Label(15)->text());
    }
}

void mainWin::showSheet(const QString &message, const QString &explanation, int icon) {
    sonaro::MessageSpec spec;
    spec.message = message;
    spec.explanation = explanation;
    spec.icon = icon;
    sonaro::dialogs().message(this, spec);
}

void mainWin::setHeadersVis(bool show) {
    for (int i : {0, 5, 14, 21, 22, 23}) Label(i)->setVisible(show);
    TitleFld()->setVisible(show);
    TitleFld()->setEnabled(show);
    canvas("Canvas7")->setTop(show ? 182 : 192);
}

void mainWin::closeTutorial() {
    // The tutorial window is found by its class among the open windows.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qstrcmp(w->metaObject()->className(), "tutorialWin") == 0 && w->isVisible()) {
            w->close();
            return;
        }
    }
}

QString mainWin::findAudacity() {
    // Applications are programs on the PATH here; the saved location is the program's path.
    return QStandardPaths::findExecutable(QStringLiteral("audacity"));
}

void mainWin::resetCan() {
    for (int i = 0; i <= 60; ++i) {
        sonaro::Rectangle *k = can(i);
        if (k->height() > 60) k->setFillColor(i == 33 && tidbits::pColor ? tidbits::theAclr : Rgb{0xFFFFFF});
    }
    for (int i = 0; i <= 60; ++i) {
        sonaro::Rectangle *k = can(i);
        if (k->height() < 60) k->setFillColor(Rgb{0x000000});
    }
}

void mainWin::setGrey(int key) {
    if (sonaro::Rectangle *k = can(key)) k->setFillColor(Rgb{0xAAAAAA});
}

void mainWin::dehighlighAll() {
    if (!tidbits::playing) EditField1()->setSelLength(0);
    resetCan();
}

void mainWin::forceDehighlight() {
    resetCan();
}

void mainWin::setBtnCaptions() {
    timer("TimerBtnEnable")->setMode(1);
}

void mainWin::addDrumKit(sonaro::PopupMenu *p) {
    p->addSeparator();
    for (int k = 1; k <= 7; ++k) p->addRow(kDrumKit() + QString::number(k), QString::number(16384 + k));
}

void mainWin::toggleClr(Canvas *c, Rgb fill, const QString &caption) {
    faces_[c] = {fill, caption};
    c->update();
}

Rgb mainWin::faceColor(const Canvas *c) const {
    const auto it = faces_.find(c);
    return it == faces_.end() ? Rgb{0xFFFFFF} : it->second.fill;
}

QString mainWin::faceCaption(const Canvas *c) const {
    const auto it = faces_.find(c);
    return it == faces_.end() ? QString() : it->second.caption;
}

void mainWin::drawFace(QPainter &g, const Control &c) {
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

// ---- handlers ----

sonaro::HandlerTable mainWin::handlerTable() {
    sonaro::HandlerTable t;
    const auto plain = [&t](const char *name, Control::Plain fn) {
        t.insert(QLatin1String(name), std::move(fn));
    };
    const auto down = [&t](const char *name, Control::MouseDownFn fn) {
        t.insert(QLatin1String(name), std::move(fn));
    };
    const auto up = [&t](const char *name, Control::MouseUpFn fn) {
        t.insert(QLatin1String(name), std::move(fn));
    };
    const auto key = [&t](const char *name, Control::KeyDownFn fn) {
        t.insert(QLatin1String(name), std::move(fn));
    };
    const auto paint = [&t](const char *name, Control::PaintFn fn) {
        t.insert(QLatin1String(name), std::move(fn));
    };
    const auto nothing = [](Control &) {};
    const auto letPass = [](Control &, int, int) { return false; };
    const auto noUp = [](Control &, int, int) {};

    // Opening: rows, first texts and pictures, once all controls exist.
    plain("Label_Open", [](Control &c) {
        auto &l = static_cast<sonaro::StaticText &>(c);
        if (c.index() == 15) {
            l.setTextColor(Rgb{0x1E00FD});
            l.setText(QString());
        } else if (c.index() == 16) {
            l.setText(QString());
        }
    });
    plain("BasePop_Open", [](Control &c) {
        auto &p = static_cast<sonaro::PopupMenu &>(c);
        p.addRow(kkCrot());
        p.addRow(kkQuaver());
    });
    plain("instrumPop_Open", [this](Control &c) {
        auto &p = static_cast<sonaro::PopupMenu &>(c);
        const QStringList names = tidbits::instrList().split(QLatin1Char(','));
        const QStringList programs = QString::fromLatin1(tidbits::kInstrPrograms).split(QLatin1Char(','));
        for (qsizetype i = 0; i < names.size() && i < programs.size(); ++i) p.addRow(names[i], programs[i]);
        addDrumKit(&p);
    });
    plain("PlayBtn_Open",
          [](Control &c) { static_cast<sonaro::BevelButton &>(c).setIcon(tidbits::btnStart); });
    plain("debugBox_Open", [](Control &c) {
        if (tidbits::gItalian) c.setRect(QRect(c.left() - 10, c.top(), c.width() + 10, c.height()));
    });
    plain("targetBtn_Open", [](Control &c) {
        if (c.index() == 1 && tidbits::gItalian) c.setLeft(c.left() - 4);
    });
    plain("TitleFld_Open", [this](Control &c) {
        static_cast<sonaro::EditField &>(c).setText(QString());
        textChanged = false;
        setWindowModified(false);
    });
    plain("EditField1_Open", [this](Control &c) { editW = c.width(); });
    plain("can_Open", [](Control &c) {
        if (tidbits::pColor && c.index() == 33)
            static_cast<sonaro::Rectangle &>(c).setFillColor(tidbits::theAclr);
    });
    plain("DebugMenu_Open", [](Control &c) {
        auto &b = static_cast<sonaro::BevelButton &>(c);
        b.addRow(kNormal());
        b.addRow(kSlow());
        b.addRow(kSlower());
    });
    plain("DebugMenu_Action", [](Control &c) {
        auto &b = static_cast<sonaro::BevelButton &>(c);
        b.setCaption(b.list(b.menuValue()));
    });
    // The range bracket shows in ring-tone mode only; the refusal of a score with Music-only
    // notation comes with the mode rules.
    plain("targetBtn_Action", [this](Control &) {
        canvas("ringCanvas")->setVisible(targetBtn(1)->value());
        setBtnCaptions();
    });
    plain("debugBox_Action", [this](Control &) { DebugMenu()->setEnabled(debugBox()->value()); });

    // The start values write their labels whenever they change, so no placeholder stays.
    plain("VolSlider_ValueChanged", [this](Control &) {
        player_->velocity = VolSlider()->value();
        Label(26)->setText(QString::number(VolSlider()->value()));
    });
    plain("tempoSlider_ValueChanged", [this](Control &) {
        player_->tempo = tempoSlider()->value();
        Label(1)->setText(QString::number(tempoSlider()->value()));
    });

    // Drawing.
    paint("ringCanvas_Paint", [](Control &c, QPainter &g) {
        const int w = c.width(), h = c.height(), arm = tidbits::gItalian ? 40 : 28;
        g.setPen(QColor(0x1E, 0x00, 0xFD));
        g.drawLine(0, 7, arm, 7);
        g.drawLine(w - arm, 7, w, 7);
        g.drawLine(0, 7, 0, h);
        g.drawLine(w - 1, 7, w - 1, h);
        const QFont f = sonaro::fonts::smallSystemFont();
        g.setFont(f);
        const QString t = kUsual();
        g.drawText((w - QFontMetrics(f).horizontalAdvance(t)) / 2, 10, t);
    });
    for (const char *n :
         {"testBtn_Paint", "jollyRect_Paint", "ChordBtn_Paint", "BarBtn_Paint", "pauseBtn_Paint"})
        paint(n, [this](Control &c, QPainter &g) { drawFace(g, c); });

    // Timers.
    plain("TimerResize_Action", [this](Control &) { EditField1()->setWidth(editW); });
    plain("TimerBtnEnable_Action", [this](Control &) {
        if (targetBtn(1)->value()) {
            canvas("BarBtn")->setEnabled(false);
            canvas("ChordBtn")->setEnabled(false);
        }
        if (tidbits::playing) {
            canvas("testBtn")->setEnabled(false);
            canvas("jollyRect")->setEnabled(false);
        }
        const QString captions[] = {kInsBar(), kChordZ(), QStringLiteral("Test (X)"), kExtraKeys(),
                                    kInsPause()};
        for (int i = 0; i < 5; ++i) {
            Canvas *b = canvas(kToolButtons[i]);
            toggleClr(b, b->enabled() ? kNormalFace : kDisabledFace, captions[i]);
        }
    });

    // Playback.
    plain("PlayBtn_Action", [this](Control &) { chain_->playBtnAction(); });
    // A close asked for while playback ran is carried out once it has given the window back.
    const auto closeIfAsked = [this] {
        if (closeAfterPlay_ && !chain_->busy())
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    };
    plain("Timer4_Action", [this, closeIfAsked](Control &) {
        chain_->timer4Action();
        closeIfAsked();
    });
    plain("TimerDebug_Action", [this, closeIfAsked](Control &) {
        chain_->timerDebugAction();
        closeIfAsked();
    });
    plain("TimerResult_Action", [this](Control &) { setNoteBarResult(); });
    plain("TimerForceRefr_Action", [this](Control &) {
        EditField1()->setFocus();
        EditField1()->viewport()->repaint();
    });
    const auto dehighlightFirst = [this](Control &, int, int) {
        dehighlighAll();
        return false;
    };
    for (const char *n : {"PlayBtn_MouseDown", "debugBox_MouseDown", "DebugMenu_MouseDown"})
        down(n, dehighlightFirst);
    // The least the score field needs for playing: the status line follows the caret, and Play
    // is there whenever there is a score (the full enabling rule comes with note entry).
    plain("EditField1_SelChange", [this](Control &) {
        if (tidbits::playing) {
            if (!debugBox()->value()) PlayBtn()->setEnabled(false);
            return;
        }
        setNoteBarResult();
        PlayBtn()->setEnabled(!scoreEmpty());
    });
    key("EditField1_KeyDown", [this](Control &, const QString &k) {
        // While a song plays in one run every key is swallowed; the space bar plays, or stops a
        // debugger run between two steps.
        if (tidbits::playing && !debugBox()->value()) return true;
        if (k != QLatin1String(" ")) return false;
        if (PlayBtn()->icon() && PlayBtn()->icon() == tidbits::btnStop) {
            chain_->stopDebugRun();
            return true;
        }
        if (!EditField1()->text().isEmpty() && EditField1()->selLength() == 0 && checkStart()) doPlay();
        return true;
    });

    // Bound now; their work comes with note entry, the key filter, the pop-ups and playback.
    for (const char *n :
         {"BasePop_Change",     "volPop_MouseExit",      "volPop_MouseEnter",   "volPop_Change",
          "tempoPop_MouseExit", "tempoPop_MouseEnter",   "tempoPop_Change",     "instrPop_MouseEnter",
          "instrPop_MouseExit", "instrPop_Change",       "instrumPop_Change",   "helperBox_Action",
          "colorBtn_Action",    "EditField1_TextChange", "EditField1_GotFocus", "TitleFld_TextChange",
          "TitleFld_SelChange", "Statics_MouseExit",     "Statics_MouseEnter",  "TimerTempo_Action",
          "TimerChord_Action",  "TimerTest_Action",      "ChordBtn_MouseEnter"})
        plain(n, nothing);
    for (const char *n :
         {"BasePop_MouseDown", "volPop_MouseDown", "tempoPop_MouseDown", "instrPop_MouseDown",
          "VolSlider_MouseDown", "tempoSlider_MouseDown", "instrumPop_MouseDown", "targetBtn_MouseDown",
          "helperBox_MouseDown", "EditField1_MouseDown", "TitleFld_MouseDown", "Statics_MouseDown",
          "testBtn_MouseDown", "jollyRect_MouseDown", "ChordBtn_MouseDown", "BarBtn_MouseDown",
          "pauseBtn_MouseDown", "can_MouseDown"})
        down(n, letPass);
    for (const char *n : {"Statics_MouseUp", "testBtn_MouseUp", "jollyRect_MouseUp", "ChordBtn_MouseUp",
                          "BarBtn_MouseUp", "pauseBtn_MouseUp", "can_MouseUp"})
        up(n, noUp);
    key("TitleFld_KeyDown", [](Control &, const QString &) { return false; });
    return t;
}
