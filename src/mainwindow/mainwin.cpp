/*
 * Implements the main window as a single, lazily made instance whose constructor runs in a fixed
 * order. First it registers handlers: its own, then one feature per registered factory. Next come
 * the menu bar and the window record, then the controls built from the four layout parts, then the
 * play chain, and last each feature's opened(). Named control handlers, menu handlers and the
 * window key handler all go through HandlerRegistry, which throws on a second handler for the same
 * name. Close, key and resize events are routed through the play chain, the named menu handlers
 * and the resize timer.
 */
#include "mainwindow/mainwin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QMenuBar>
#include <QStandardPaths>
#include <algorithm>
#include <stdexcept>

#include "app/loaderwin.h"
#include "app/menubar1.h"
#include "app/pictures.h"
#include "app/tidbits.h"
#include "engine/mplayer.h"
#include "engine/notation.h"
#include "engine/tagkinds.h"
#include "mainwindow/playchain.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/keys.h"

using sonaro::Control;
using sonaro::Rgb;

namespace {
// The window instance() hands out; the destructor clears it, so instance() builds a fresh window
// after a close.
mainWin *theOne = nullptr;

// A function-local static, so the list exists before the first addFeature call, whatever order
// static initialisers run in.
std::vector<FeatureFactory> &factories() {
    static std::vector<FeatureFactory> f;
    return f;
}
}  // namespace

// A second handler under the same name throws std::logic_error; during construction that throw
// leaves the mainWin constructor.
void HandlerRegistry::put(const char *name, sonaro::Handler h) {
    const QString n = QLatin1String(name);
    if (controls_.contains(n)) throw std::logic_error("two handlers for " + std::string(name));
    controls_.insert(n, std::move(h));
}

// Only one window-level KeyDown handler is allowed; keyPressEvent calls it before the base class
// sees the key.
void HandlerRegistry::windowKeyDown(WindowKeyFn fn) {
    if (windowKey_) throw std::logic_error("two handlers for the window's KeyDown");
    windowKey_ = std::move(fn);
}

void HandlerRegistry::menu(const char *name, MenuFn fn) {
    const QString n = QLatin1String(name);
    if (menus_.contains(n)) throw std::logic_error("two handlers for " + std::string(name));
    menus_.insert(n, std::move(fn));
}

// Since the window deletes itself on close, the next call after a close builds a new window, again
// with one feature per registered factory.
mainWin *mainWin::instance() {
    if (!theOne) theOne = new mainWin();
    return theOne;
}

bool mainWin::exists() {
    return theOne != nullptr;
}

void mainWin::addFeature(FeatureFactory factory) {
    factories().push_back(std::move(factory));
}

bool mainWin::hasFeatures() {
    return !factories().empty();
}

// Handlers are registered before any control is built, because build binds control events to
// handlers_ by name; names with no handler then are collected in unbound_.
mainWin::mainWin() : player_(std::make_unique<mPlayer>()) {
    // Closing the window ends it; the next reference makes a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("mainWin"));
    HandlerRegistry registry(handlers_, menuHandlers_, windowKey_);
    registerOwnHandlers(registry);
    // Factories run in the order addFeature added them; each can put handlers into the registry
    // before the controls exist.
    for (const FeatureFactory &make : factories()) features_.push_back(make(*this, registry));
    Layout();
    CreateControls();
    AddMenuHandlers();
    openControls();
    // The chain is made only after the controls are built, and features hear opened() only after
    // the chain exists.
    chain_ = std::make_unique<PlayChain>(*this);
    // The value labels show the sliders' values from the start, even when no later value differs.
    Label(26)->setText(QString::number(VolSlider()->value()));
    Label(1)->setText(QString::number(tempoSlider()->value()));
    for (const auto &f : features_) f->opened();
}

// Clears the shared pointer only if it points at this window, so a stray second window cannot
// reset it.
mainWin::~mainWin() {
    if (theOne == this) theOne = nullptr;
}

void mainWin::Layout() {
    setMenuBar(makeMenuBar1(this));
    sonaro::RecordWriter r;
    // Width is fixed at 702 (minimum equals maximum) while height may run from 482 to 32000, so
    // the window resizes only vertically.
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

// Builds one layout part and appends its unbound handler names to unbound_, which keeps collecting
// across all four parts.
void mainWin::build(const std::vector<sonaro::ControlSpec> &specs) {
    // Makes the controls for the class names Label, Statics, targetBtn, can and mPlayer, and
    // returns null for any other class name.
    const auto extra = [this](const char *cls, QWidget *content) -> std::unique_ptr<Control> {
        const QLatin1String c(cls);
        if (c == QLatin1String("Label"))
            return std::make_unique<sonaro::StaticText>(content, "mainWin.Label");
        if (c == QLatin1String("Statics"))
            return std::make_unique<sonaro::StaticText>(content, "mainWin.Statics");
        if (c == QLatin1String("targetBtn"))
            return std::make_unique<sonaro::RadioButton>(content, "mainWin.targetBtn");
        if (c == QLatin1String("can")) return std::make_unique<sonaro::Rectangle>(content, "mainWin.can");
        // mPlayer is not a widget: an ObjectControl whose integer property "instrument" forwards
        // each value to player_.
        if (c == QLatin1String("mPlayer")) {
            auto p = std::make_unique<sonaro::ObjectControl>("mPlayer");
            p->declareInteger(QStringLiteral("instrument"),
                              [this](std::int32_t v) { player_->setInstrument(v); });
            return p;
        }
        return nullptr;
    };
    unbound_ += sonaro::buildControls(*this, specs, handlers_, extra);
}

// Menu items reach the window's handlers by name (runMenuHandler); nothing to bind ahead.
void mainWin::AddMenuHandlers() {}

// False when no handler has that name; otherwise whatever the handler returns.
bool mainWin::runMenuHandler(const QString &handlerName, int index) {
    const auto it = menuHandlers_.constFind(handlerName);
    return it != menuHandlers_.constEnd() && (*it)(index);
}

// Pairs with resized(): it widens the score field by one pixel and arms TimerResize, and this
// timer action sets the width back to editW.
void mainWin::registerOwnHandlers(HandlerRegistry &r) {
    // After a resize the score field goes back to its width, so that it lays out its text again.
    r.plain("TimerResize_Action", [this](Control &) { EditField1()->setWidth(editW); });
}

void mainWin::setPlayState(PlayState s) {
    // The icon is set on every call, but the signal is emitted only on a real change; Idle to Idle
    // updates the icon and emits nothing.
    const bool changed = s != playState_;
    playState_ = s;
    // PlayBtn is null until the controls are built, so the icon is skipped then.
    if (sonaro::BevelButton *b = PlayBtn())
        b->setIcon(s == PlayState::Stepping ? tidbits::btnStop : tidbits::btnStart);
    if (changed) emit playStateChanged(s);
}

void mainWin::closeEvent(QCloseEvent *e) {
    // Playback (a whole song, or a debugger step) is inside a handler further down the stack:
    // it is asked to stop, and the window closes once playback has given it back.
    if (chain_ && chain_->closeWhenIdle()) {
        e->ignore();
        return;
    }
    // Then the question about unsaved work, which the song document's feature asks: true keeps
    // the window. Past it the window closes, and the program's other windows with it.
    closeUnderWay_ = true;
    const bool kept = runMenuHandler(QStringLiteral("Event_CancelClose"), -1);
    closeUnderWay_ = false;
    if (kept) {
        e->ignore();
        emit closeRefused();
        return;
    }
    // Its result is ignored; the base class then goes on with the close.
    runMenuHandler(QStringLiteral("Event_Close"), -1);
    sonaro::Window::closeEvent(e);
}

void mainWin::keyPressEvent(QKeyEvent *e) {
    const QString k = sonaro::keyString(*e);
    // A key with no string form never reaches the handler; a handler returning false passes the
    // key to the base class.
    if (windowKey_ && !k.isEmpty() && windowKey_(k)) {
        e->accept();
        return;
    }
    sonaro::Window::keyPressEvent(e);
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
void mainWin::doColoring() {
    // The busy notice is shown and refreshed before the recolouring starts, so it is on screen
    // during the work; it closes once the status line is set.
    LoaderWin *notice = LoaderWin::instance(this);
    notice->StaticText1()->setText(kReapplyClr());
    notice->show();
    notice->refresh();
    textColoring();
    setNoteBarResult();
    notice->close();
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
    // The TimerResize_Action handler registered in registerOwnHandlers sets the width back to
    // editW.
    timer("TimerResize")->setMode(1);
}

bool mainWin::scoreEmpty() const {
    return EditField1()->text().isEmpty();
}

bool mainWin::scoreHasTags(const QString &score) {
    // Returns true at the first tag kind whose letter occurs in the score; an empty score gives
    // false.
    for (const tags::TagKind &t : tags::kKinds)
        if (score.contains(QChar(static_cast<char16_t>(t.letter)))) return true;
    return false;
}

// ---- helpers ----

void mainWin::enableDisable(bool enable) {
    // The score is read once. Controls whose state simply follows enable come first, then the ones
    // forced off with disabled pictures, and then, when enabling, the second pass turns some back
    // on. Example: enable true, targetBtn(0) on and score "C,D" with a comma: BarBtn and the
    // volume, tempo and instrument popups are enabled and Canvas2/8/9 get normal pictures; with
    // "CD" they stay off, but ChordBtn is enabled because the score is not empty.
    const QString score = EditField1()->text();
    for (Control *c : {static_cast<Control *>(VolSlider()), static_cast<Control *>(tempoSlider()),
                       find(QStringLiteral("instrumPop")), static_cast<Control *>(targetBtn(0)),
                       static_cast<Control *>(targetBtn(1)), static_cast<Control *>(debugBox())})
        c->setEnabled(enable);
    // The title field can only be enabled while tidbits::pHeader is set.
    TitleFld()->setEnabled(tidbits::pHeader ? enable : false);
    EditField1()->setEnabled(enable);
    helperBox()->setEnabled(enable);
    popup("BasePop")->setEnabled(false);
    for (const char *n : {"pauseBtn", "volPop", "tempoPop", "instrPop"})
        find(QLatin1String(n))->setEnabled(enable);
    const bool debugging = debugBox()->value();
    // While the debugger is on, Play depends only on the score having no selection, whatever
    // enable says.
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
        colorBtn()->setEnabled(scoreHasTags(score));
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
    // Labels 15 and 16 are a black and a white copy at nearly the same spot, so both get the same
    // text: kToStop while disabled, empty once enabled.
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

// The bar is built on the first call and kept; later calls only replace the text and show it
// again.
void mainWin::showNotice(const QString &text) {
    if (!notice_) {
        notice_ = new QFrame(this);
        notice_->setObjectName(QStringLiteral("noticeBar"));
        notice_->setAutoFillBackground(true);
        QPalette pal = notice_->palette();
        pal.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xC0));
        pal.setColor(QPalette::WindowText, Qt::black);
        pal.setColor(QPalette::ButtonText, Qt::black);
        notice_->setPalette(pal);
        notice_->setFrameShape(QFrame::Box);
        auto *row = new QHBoxLayout(notice_);
        row->setContentsMargins(6, 2, 2, 2);
        auto *label = new QLabel(notice_);
        label->setObjectName(QStringLiteral("noticeText"));
        label->setFont(sonaro::fonts::smallSystemFont());
        label->setWordWrap(true);
        // Plain text, so markup in a message is shown as written rather than interpreted.
        label->setTextFormat(Qt::PlainText);
        auto *close = new sonaro::MarkedToolButton(notice_);
        close->setObjectName(QStringLiteral("noticeClose"));
        close->setText(QStringLiteral("\u00D7"));
        // A screen reader would read the cross as a sign, not as what it does.
        close->setAccessibleName(tidbits::text<"mainWin.kCloseNotice">(QStringLiteral("Close Notice")));
        close->setAutoRaise(true);
        // Closing only hides the bar, so the next notice reuses the same widgets.
        connect(close, &QToolButton::clicked, this, [this] { showTopBar(false); });
        row->addWidget(label, 1);
        row->addWidget(close);
        // Above the content, not over it: the window makes room for the bar.
        setTopBar(notice_);
    }
    notice_->findChild<QLabel *>(QStringLiteral("noticeText"))->setText(text);
    // At least 34 pixels high, taller when the wrapped text needs more at the content's width.
    notice_->setFixedHeight(std::max(34, notice_->heightForWidth(content()->width())));
    showTopBar(true);
}

QString mainWin::noticeText() const {
    // Empty when no notice was ever shown or the bar is hidden.
    if (!notice_ || notice_->isHidden()) return {};
    return notice_->findChild<QLabel *>(QStringLiteral("noticeText"))->text();
}

void mainWin::setHeadersVis(bool show) {
    // Labels 0 and 5 (song name), 14 and 21 ("d="), 22 and 23 ("o=5") are the black and white
    // copies of the header captions.
    for (int i : {0, 5, 14, 21, 22, 23}) Label(i)->setVisible(show);
    TitleFld()->setVisible(show);
    // While a song plays the window stays locked: the end of the song unlocks the name with the rest.
    TitleFld()->setEnabled(show && !playing());
    // The strip with the base and insert popups sits at 182 with headers shown and moves down to
    // 192 without them.
    canvas("Canvas7")->setTop(show ? 182 : 192);
}

QString mainWin::findAudacity() {
    // Applications are programs on the PATH here; the saved location is the program's path.
    return QStandardPaths::findExecutable(QStringLiteral("audacity"));
}

void mainWin::setBtnCaptions() {
    // Only arms TimerBtnEnable; the captions themselves are set by its TimerBtnEnable_Action
    // handler.
    timer("TimerBtnEnable")->setMode(1);
}

