/*
 * The Preferences window: one non-modal window beside the main window, built from a list of
 * control specs whose events name handlers in a table, loaded from the tidbits globals and written
 * back to them on OK. open() reuses the instance held in openWin() or makes one; the constructor
 * lays the window out, builds the controls, runs their Open handlers and sets the title. Each Open
 * handler shown sets its control from a global and ends by disabling OK, and each Action handler
 * enables it, so OK is live only after a change. Two choices take effect at once rather than on
 * OK: the colour well writes tidbits::theAclr and the recorder buttons write stored program
 * locations. OK copies the controls into the globals, brings the main window in line and writes
 * the preferences file; Cancel and Esc only close.
 */
#include "documents/prefwin.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <cstring>

#include "app/menubar1.h"
#include "app/pictures.h"
#include "app/tidbits.h"
#include "documents/preferences.h"
#include "documents/recording.h"
#include "mainwindow/mainwin.h"
#include "platform/dialogs.h"
#include "platform/keyboardstate.h"
#include "platform/keys.h"

using sonaro::Control;
using sonaro::ControlSpec;
using sonaro::controlSpec;
using sonaro::kNoIndex;
using sonaro::PushButton;
using sonaro::RecordWriter;
using sonaro::withFont;

namespace {

// The one open window; a QPointer turns null by itself when its window is deleted, as happens on
// close through WA_DeleteOnClose, so open() then makes a fresh one.
QPointer<prefWin> &openWin() {
    static QPointer<prefWin> w;
    return w;
}

// The colour well: a canvas that tells a contextual click (the right button, or the left one with
// the design's Control key, Meta here) from an ordinary one, and hands its keys to its KeyDown
// handler while it has the focus.
class ColourWell : public sonaro::Canvas {
  public:
    explicit ColourWell(QWidget *parent) : Canvas(parent) {}
    // Set on every press before the handler runs, so Canvas7_MouseDown reads the kind of the click
    // that raised it.
    bool contextual = false;

  protected:
    void mousePressEvent(QMouseEvent *e) override {
        contextual = e->button() == Qt::RightButton ||
                     (e->button() == Qt::LeftButton && sonaro::Modifiers{e->modifiers()}.control());
        // A right press raises the MouseDown handler here itself and is accepted, never reaching
        // Canvas::mousePressEvent.
        if (e->button() == Qt::RightButton) {
            const QPoint p = e->position().toPoint();
            raiseMouseDown(p.x(), p.y());
            e->accept();
            return;
        }
        Canvas::mousePressEvent(e);
    }
    // Accepting the event stops it from travelling on to the parent, so a right click shows no
    // context menu and only resets the colour.
    void contextMenuEvent(QContextMenuEvent *e) override { e->accept(); }
    void keyPressEvent(QKeyEvent *e) override {
        // The handler never swallows a key: it goes on to the window in every case.
        raiseKeyDown(sonaro::keyString(*e));
        Canvas::keyPressEvent(e);
    }
};

// Wraps controlPlace with visible and enabled defaulting to true; note that controlPlace takes
// them the other way round, enabled before visible.
RecordWriter place(const char *name, int index, int l, int t, int w, int h, bool visible = true,
                   bool enabled = true) {
    return sonaro::controlPlace(name, index, l, t, w, h, 0, enabled, visible);
}

using Events = std::vector<std::pair<const char *, const char *>>;

// A null pic leaves the spec's picture unset; the parent name lets a canvas sit inside another, as
// Canvas6 sits hidden inside Canvas1 until CheckBox5 is checked.
ControlSpec canvasSpec(const char *name, int l, int t, int w, int h, const sonaro::Picture *(*pic)(),
                       const char *parent = "", bool visible = true) {
    RecordWriter r = place(name, kNoIndex, l, t, w, h, visible);
    r.s("InitialParent", QString::fromLatin1(parent)).b("EraseBackground", true);
    ControlSpec s = controlSpec("Canvas", name, kNoIndex, r);
    if (pic) s.picture = pic;
    return s;
}

// Size 0 and not bold unless given: only the two note-name rows pass 12 and bold. The caption is a
// function, so the text is fetched when the control needs it.
ControlSpec textSpec(const char *name, int l, int t, int w, int h, const char *family, bool multiline,
                     std::function<QString()> text, const char *parent = "", int size = 0,
                     bool bold = false) {
    RecordWriter r = withFont(place(name, kNoIndex, l, t, w, h), family, size, bold);
    r.s("InitialParent", QString::fromLatin1(parent));
    r.i("TextAlign", 0).c("TextColor", 0x000000).b("Multiline", multiline);
    ControlSpec s = controlSpec("StaticText", name, kNoIndex, r);
    s.caption = std::move(text);
    return s;
}

// Every check box is 20 high and starts unchecked; its Open handler sets the real value from the
// option it presents.
ControlSpec boxSpec(const char *name, int l, int t, int w, std::function<QString()> caption, Events events) {
    RecordWriter r = withFont(place(name, kNoIndex, l, t, w, 20), "System");
    r.b("TabStop", true).b("Value", false);
    ControlSpec s = controlSpec("CheckBox", name, kNoIndex, r, std::move(events));
    s.caption = std::move(caption);
    return s;
}

// A member of one of the window's radio arrays (each array its own exclusive group).
ControlSpec radioSpec(const char *array, int index, int l, int t, int w, std::function<QString()> caption,
                      const char *parent, Events events) {
    // The array name is also the control class, which the extra factory in CreateControls turns
    // into a RadioButton; the index is the button's place in its array and its id in the array's
    // button group.
    RecordWriter r = withFont(place(array, index, l, t, w, 20), "System");
    r.s("InitialParent", QString::fromLatin1(parent)).b("TabStop", true).b("Value", false);
    ControlSpec s = controlSpec(array, array, index, r, std::move(events));
    s.caption = std::move(caption);
    return s;
}

// Both buttons share top 472 and width 74; only left, default, cancel and enabled differ between
// OK and Cancel.
ControlSpec buttonSpec(const char *name, int left, bool isDefault, bool isCancel, bool enabled,
                       std::function<QString()> caption, const char *handler) {
    RecordWriter r = withFont(place(name, kNoIndex, left, 472, 74, 20, true, enabled), "System");
    r.b("TabStop", true).b("Default", isDefault).b("Cancel", isCancel);
    ControlSpec s = controlSpec("PushButton", name, kNoIndex, r, {{"Action", handler}});
    s.caption = std::move(caption);
    return s;
}

// For texts holding typographic quotes: the literal's UTF-8 bytes are decoded into the QString.
QString fixed(const char *text) {
    return QString::fromUtf8(text);
}

Events boxEvents(const char *open, const char *action) {
    return {{"Open", open}, {"Action", action}};
}

// The seven boxes that share checkBoxOpen and the common Action handler; each name here needs a
// matching line in optionOf, or the box reads as false.
const char *const kCheckBoxes[] = {"CheckBox5", "CheckBox4", "CheckBox8",   "CheckBox3",
                                   "CheckBox2", "insertBox", "highlightBox"};

// The option each check box presents.
bool &optionOf(const QString &box) {
    // A name that is not listed gets this static, so the caller always has a bool to read.
    static bool none = false;
    if (box == QLatin1String("CheckBox5")) return tidbits::pColor;
    if (box == QLatin1String("CheckBox4")) return tidbits::pPlay;
    if (box == QLatin1String("CheckBox8")) return tidbits::pUncheck;
    if (box == QLatin1String("CheckBox3")) return tidbits::pHeader;
    if (box == QLatin1String("CheckBox2")) return tidbits::pPrompt;
    if (box == QLatin1String("insertBox")) return tidbits::pInsert;
    if (box == QLatin1String("highlightBox")) return tidbits::pForceHighligh;
    return none;
}

// Drops every '.', e.g. "Other..." becomes "Other"; used for the window title and for the Other
// button's fallback name.
QString withoutPoints(QString t) {
    return t.remove(QLatin1Char('.'));
}

}  // namespace

// ---- texts ----

QString prefWin::kHideLit() {
    // Each text is looked up under its key through tidbits::text, the English literal being the
    // fallback.
    return tidbits::text<"prefWin.kHideLit">(QStringLiteral("Hide Literals"));
}
QString prefWin::kShowLit() {
    return tidbits::text<"prefWin.kShowLit">(QStringLiteral("Show Literals"));
}
QString prefWin::kCentral() {
    return tidbits::text<"prefWin.kCentral">(QStringLiteral("Central A (440 Hz) colored"));
}
QString prefWin::kTheClr() {
    return tidbits::text<"prefWin.kTheClr">(QStringLiteral(
        "The color you select (clicking the colored box) will be applied only in the main window."));
}
QString prefWin::kNewAs() {
    return tidbits::text<"prefWin.kNewAs">(QStringLiteral("New Document as"));
}
QString prefWin::kUncheckDeb() {
    return tidbits::text<"prefWin.kUncheckDeb">(fixed("Uncheck ‘Debug’ box when opening files"));
}
QString prefWin::kShowHd() {
    return tidbits::text<"prefWin.kShowHd">(QStringLiteral("Show Headers"));
}
QString prefWin::kUsually() {
    return tidbits::text<"prefWin.kUsually">(
        fixed("Usually unnecessary. See the ‘About Headers’ Menu for explanations."));
}
QString prefWin::kAlways() {
    return tidbits::text<"prefWin.kAlways">(
        QStringLiteral("Always prompt to save new documents in Sonaro Archive"));
}
QString prefWin::kOnlyDoc() {
    return tidbits::text<"prefWin.kOnlyDoc">(
        QStringLiteral("Only documents saved in the Archive will be available in the Archive Menu."));
}
QString prefWin::kRevDefClr() {
    return tidbits::text<"prefWin.kRevDefClr">(
        QStringLiteral("Revert to default color right-clicking the colored "
                       "rectangle (or clicking it while holding down the Ctrl "
                       "key)."));
}
// The colour well's name for a screen reader.
QString prefWin::kCentralColor() {
    return tidbits::text<"prefWin.kCentralColor">(QStringLiteral("Color of the Central A"));
}
QString prefWin::kMP3Str() {
    return tidbits::text<"prefWin.kMP3Str">(QStringLiteral("Create MP3/AIFF files with"));
}
QString prefWin::kOther() {
    return tidbits::text<"prefWin.kOther">(QStringLiteral("Other..."));
}
QString prefWin::kHelper() {
    return tidbits::text<"prefWin.kHelper">(
        QStringLiteral("the helper application to create MP3/AIFF files."));
}
QString prefWin::kSelect() {
    return tidbits::text<"prefWin.kSelect">(fixed("Please locate ‘"));
}
QString prefWin::kChangeOther() {
    return tidbits::text<"prefWin.kChangeOther">(
        fixed("To change it, select ‘Other’ while holding down Option/Alt key."));
}
QString prefWin::kTheHelper() {
    return tidbits::text<"prefWin.kTheHelper">(fixed("The selected application is ‘"));
}
QString prefWin::kiPhone() {
    return tidbits::text<"prefWin.kiPhone">(
        QStringLiteral("To create ringtones for iPhone, see the relevant topic in Sonaro Help."));
}
QString prefWin::kInsert() {
    return tidbits::text<"prefWin.kInsert">(
        QStringLiteral("After playing a song, leave insertion-point (I-beam) where it was"));
}
QString prefWin::kInsertExpl() {
    return tidbits::text<"prefWin.kInsertExpl">(
        QStringLiteral("Keeping this box unchecked, the insertion-point will move to the end of the song."));
}
QString prefWin::kHighlight() {
    return tidbits::text<"prefWin.kHighlight">(
        fixed("During playback, pressing ‘esc’ key, highlight last note played"));
}

// ---- the window ----

std::function<void()> &prefWin::beep() {
    // Returned by reference so a caller can put another function in its place; MP3Bnt_Action
    // sounds through it.
    static std::function<void()> b = [] { QApplication::beep(); };
    return b;
}

// Null while no Preferences window is open.
prefWin *prefWin::current() {
    return openWin();
}

// Only a new window is centred; one already open keeps its place and is just shown, raised and
// activated. For a 545 by 505 window on an area of 0,0 1920×1040, the centre is (959, 519), so the
// window moves to (687, 267).
prefWin *prefWin::open(mainWin &w) {
    prefWin *p = openWin();
    if (!p) {
        p = new prefWin(w);
        openWin() = p;
        // Centred on the main screen.
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            p->move(area.center() - QPoint(p->width() / 2, p->height() / 2));
        }
    }
    p->show();
    p->raise();
    p->activateWindow();
    return p;
}

// Parented to the main window, so it goes with it. Deleted on close, and closing it does not count
// towards quitting the application. The controls are built before openControls and Event_Open,
// whose handlers find them by name.
prefWin::prefWin(mainWin &w) : sonaro::Window(&w), w_(w) {
    setObjectName(QStringLiteral("prefWin"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    Layout();
    // A window of its own beside the main window, with no close box: OK and Cancel close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::NonModal);
    CreateControls();
    openControls();
    Event_Open();
}

void prefWin::Layout() {
    sonaro::applyRecord(*this, sonaro::windowRecord({.placement = 2,
                                                     .width = 545,
                                                     .height = 505,
                                                     .frame = 8,
                                                     .title = QStringLiteral("Preferences")}));
}

// Each parent canvas is listed before the controls that name it, e.g. Canvas8 before the RadioBtn
// pair and Canvas10 before the MP3Bnt trio.
std::vector<ControlSpec> prefWin::layoutSpecs() {
    const Events radioEvents = boxEvents("RadioBtn_Open", "RadioBtn_Action");
    const Events startEvents = boxEvents("startBtn_Open", "startBtn_Action");
    const Events mp3Events = {{"Open", "MP3Bnt_Open"},
                              {"Action", "MP3Bnt_Action"},
                              {"MouseEnter", "MP3Bnt_MouseEnter"},
                              {"MouseExit", "MP3Bnt_MouseExit"}};
    std::vector<ControlSpec> v;
    v.push_back(canvasSpec("Canvas1", 38, 57, 231, 71, &theNotesPref));
    // Canvas6 and Canvas5, the coloured A key pictures, start hidden; CheckBox5_Action shows both
    // while the box is checked.
    v.push_back(canvasSpec("Canvas6", 119, 58, 16, 66, &coloredA, "Canvas1", false));
    v.push_back(canvasSpec("Canvas2", 299, 57, 229, 69, &theNotesPref));
    v.push_back(canvasSpec("Canvas5", 380, 58, 16, 66, &coloredA, "Canvas2", false));
    // OK starts disabled; only a change in one of the controls enables it.
    v.push_back(buttonSpec(
        "PushButton1", 449, true, false, false, [] { return QStringLiteral("OK"); }, "PushButton1_Action"));
    v.push_back(buttonSpec("PushButton2", 363, false, true, true, &tidbits::kCancel, "PushButton2_Action"));
    v.push_back(boxSpec("CheckBox5", 18, 148, 210, &prefWin::kCentral,
                        boxEvents("CheckBox5_Open", "CheckBox5_Action")));
    // As wide as the box above it, so that the Italian caption fits.
    v.push_back(boxSpec(
        "CheckBox4", 18, 178, 210,
        [] { return tidbits::text<"prefWin.kAutoplay">(QStringLiteral("Autoplay")); },
        boxEvents("CheckBox4_Open", "CheckBox4_Action")));
    v.push_back(boxSpec("CheckBox8", 18, 306, 477, &prefWin::kUncheckDeb,
                        boxEvents("CheckBox8_Open", "CheckBox8_Action")));
    v.push_back(boxSpec("CheckBox3", 18, 333, 447, &prefWin::kShowHd,
                        boxEvents("CheckBox3_Open", "CheckBox3_Action")));
    v.push_back(boxSpec("CheckBox2", 18, 373, 490, &prefWin::kAlways,
                        boxEvents("CheckBox2_Open", "CheckBox2_Action")));
    v.push_back(textSpec("StaticText2", 38, 351, 470, 18, "smallSystem", true, &prefWin::kUsually));
    v.push_back(textSpec("StaticText5", 279, 152, 213, 46, "smallSystem", true, &prefWin::kTheClr));
    v.push_back(textSpec("StaticText6", 38, 391, 470, 18, "smallSystem", true, &prefWin::kOnlyDoc));
    v.push_back(textSpec("StaticText1", 20, 274, 121, 20, "System", false, &prefWin::kNewAs));
    {
        // The well takes no focus as made; Event_Activate gives it strong focus only in full
        // keyboard mode, where Space opens the picker.
        RecordWriter r = place("Canvas7", kNoIndex, 235, 149, 39, 20);
        r.b("EraseBackground", true).b("AcceptFocus", false).b("AcceptTabs", false).b("UseFocusRing", false);
        ControlSpec s = controlSpec(
            "ColourWell", "Canvas7", kNoIndex, r,
            {{"Paint", "Canvas7_Paint"}, {"MouseDown", "Canvas7_MouseDown"}, {"KeyDown", "Canvas7_KeyDown"}});
        s.helpTag = &prefWin::kRevDefClr;
        v.push_back(s);
    }
    v.push_back(canvasSpec("Canvas8", 9, 5, 530, 40, nullptr));
    // Index, not list order, gives the meaning: RadioBtn 1 is Show Literals, the button
    // RadioBtn_Open selects when tidbits::theLiteral is set.
    v.push_back(radioSpec("RadioBtn", 1, 279, 18, 186, &prefWin::kShowLit, "Canvas8", radioEvents));
    v.push_back(radioSpec("RadioBtn", 0, 18, 18, 233, &prefWin::kHideLit, "Canvas8", radioEvents));
    v.push_back(canvasSpec("Canvas10", 13, 406, 497, 40, nullptr));
    v.push_back(textSpec("StaticText7", 20, 416, 168, 20, "System", false, &prefWin::kMP3Str, "Canvas10"));
    v.push_back(radioSpec(
        "MP3Bnt", 0, 195, 416, 80, [] { return QStringLiteral("Audacity"); }, "Canvas10", mp3Events));
    v.push_back(radioSpec(
        "MP3Bnt", 1, 291, 416, 80, [] { return QStringLiteral("WireTap"); }, "Canvas10", mp3Events));
    v.push_back(radioSpec("MP3Bnt", 2, 383, 416, 80, &prefWin::kOther, "Canvas10", mp3Events));
    v.push_back(textSpec("StaticText3", 20, 436, 470, 18, "smallSystem", true, &prefWin::kiPhone));
    v.push_back(canvasSpec("Canvas9", 120, 271, 389, 31, nullptr));
    // startBtn 0 is the kCellR start and 1 the kMusic one; pStartup true selects index 1, and OK
    // stores whether 1 is chosen.
    v.push_back(radioSpec("startBtn", 0, 255, 274, 220, &tidbits::kCellR, "Canvas9", startEvents));
    v.push_back(radioSpec("startBtn", 1, 146, 274, 68, &tidbits::kMusic, "Canvas9", startEvents));
    v.push_back(textSpec("StaticText4", 38, 223, 470, 18, "smallSystem", true, &prefWin::kInsertExpl));
    v.push_back(boxSpec("insertBox", 18, 205, 480, &prefWin::kInsert,
                        boxEvents("insertBox_Open", "insertBox_Action")));
    v.push_back(boxSpec("highlightBox", 18, 245, 486, &prefWin::kHighlight,
                        boxEvents("highlightBox_Open", "highlightBox_Action")));
    // The names stand over and under the keys of the picture between them: the blanks are exact.
    v.push_back(textSpec(
        "StaticText8", 310, 41, 220, 18, "Times New Roman", false,
        [] { return QStringLiteral("C# D#     F# G# A#     C# D#     F# G# A#"); }, "", 12, true));
    v.push_back(textSpec(
        "StaticText9", 302, 125, 220, 18, "Times New Roman", false,
        [] { return QStringLiteral("C   D   E  F   G   A  B   C  D   E   F  G   A   B"); }, "", 12, true));
    return v;
}

// Handler names are the strings the specs' events give; a name with no entry here has no handler.
void prefWin::CreateControls() {
    sonaro::HandlerTable h;
    const auto plain = [&h](const QString &name, std::function<void(Control &)> fn) {
        h.insert(name, Control::Plain(std::move(fn)));
    };
    for (const char *box : kCheckBoxes) {
        plain(QLatin1String(box) + QLatin1String("_Open"), [this](Control &c) { checkBoxOpen(c); });
        // Any box change enables OK; CheckBox5 also shows or hides the coloured A key pictures at
        // once.
        plain(QLatin1String(box) + QLatin1String("_Action"), [this](Control &c) {
            enableOK();
            if (c.name() == QLatin1String("CheckBox5")) CheckBox5_Action();
        });
    }
    plain(QStringLiteral("startBtn_Open"), [this](Control &c) { startBtn_Open(c); });
    plain(QStringLiteral("startBtn_Action"), [this](Control &) { enableOK(); });
    plain(QStringLiteral("RadioBtn_Open"), [this](Control &) { RadioBtn_Open(); });
    plain(QStringLiteral("RadioBtn_Action"), [this](Control &) { enableOK(); });
    plain(QStringLiteral("MP3Bnt_Open"), [this](Control &) { MP3Bnt_Open(); });
    plain(QStringLiteral("MP3Bnt_Action"), [this](Control &c) { MP3Bnt_Action(c); });
    plain(QStringLiteral("MP3Bnt_MouseEnter"), [this](Control &c) { MP3Bnt_MouseEnter(c); });
    // Cleared when the pointer leaves, so MP3Bnt_Action can tell a click on a button from a choice
    // made otherwise.
    plain(QStringLiteral("MP3Bnt_MouseExit"), [this](Control &) { entered = false; });
    plain(QStringLiteral("PushButton1_Action"), [this](Control &) { PushButton1_Action(); });
    plain(QStringLiteral("PushButton2_Action"), [this](Control &) { PushButton2_Action(); });
    h.insert(QStringLiteral("Canvas7_Paint"),
             Control::PaintFn([this](Control &c, QPainter &g) { Canvas7_Paint(c, g); }));
    h.insert(QStringLiteral("Canvas7_MouseDown"),
             Control::MouseDownFn([this](Control &c, int x, int y) { return Canvas7_MouseDown(c, x, y); }));
    h.insert(QStringLiteral("Canvas7_KeyDown"),
             Control::KeyDownFn([this](Control &, const QString &key) { return Canvas7_KeyDown(key); }));

    // Makes the classes buildControls is given through this factory: the three radio arrays, each
    // with its own id string, and the colour well; null for every other class.
    const auto extra = [](const char *cls, QWidget *content) -> std::unique_ptr<Control> {
        const auto is = [cls](const char *c) { return std::strcmp(cls, c) == 0; };
        if (is("RadioBtn")) return std::make_unique<sonaro::RadioButton>(content, "prefWin.RadioBtn");
        if (is("startBtn")) return std::make_unique<sonaro::RadioButton>(content, "prefWin.startBtn");
        if (is("MP3Bnt")) return std::make_unique<sonaro::RadioButton>(content, "prefWin.MP3Bnt");
        if (is("ColourWell")) return std::make_unique<ColourWell>(content);
        return nullptr;
    };
    unbound_ = sonaro::buildControls(*this, layoutSpecs(), h, extra);
    // The well shows only colour, so it gets a name a screen reader can speak.
    if (Control *well = find(QStringLiteral("Canvas7"))) well->widget()->setAccessibleName(kCentralColor());

    // All buttons share one content widget: each array is made an exclusive group of its own, so
    // that choosing in one leaves the others as they are.
    for (const char *array : {"RadioBtn", "startBtn", "MP3Bnt"}) {
        // Button ids are the array indexes; the loop runs to 2 for MP3Bnt's three buttons, and the
        // null check skips any index an array lacks.
        auto *group = new QButtonGroup(this);
        for (int i = 0; i <= 2; ++i)
            if (sonaro::RadioButton *b = radio(array, i)) group->addButton(b, i);
        groups_.push_back(group);
    }
}

QPushButton *prefWin::PushButton1() const {
    return findAs<PushButton>(QStringLiteral("PushButton1"));
}

QPushButton *prefWin::PushButton2() const {
    return findAs<PushButton>(QStringLiteral("PushButton2"));
}

// OK's enabled state serves as the window's record of a change: PushButton1_Action and the Return
// key both refuse while it is off.
void prefWin::enableOK() {
    PushButton1()->setEnabled(true);
}

void prefWin::disableOK() {
    PushButton1()->setEnabled(false);
}

// ---- loading ----

void prefWin::checkBoxOpen(Control &c) {
    // Bound only to the names in kCheckBoxes, so the control is a check box. disableOK comes last,
    // after setValue and CheckBox5_Action, so loading leaves OK off whatever those calls set off.
    auto *box = dynamic_cast<sonaro::CheckBox *>(&c);
    box->setValue(optionOf(c.name()));
    if (c.name() == QLatin1String("CheckBox5")) CheckBox5_Action();
    disableOK();
}

void prefWin::CheckBox5_Action() {
    const bool on = checkBox("CheckBox5")->value();
    canvas("Canvas5")->setVisible(on);
    canvas("Canvas6")->setVisible(on);
}

void prefWin::startBtn_Open(Control &c) {
    // Runs once, in the Open handler of the index-1 button, only for the Italian texts: the button
    // moves 4 pixels right and the first "Cell." in its caption, 5 characters, becomes
    // "Cellulare".
    if (c.index() == 1 && tidbits::gItalian) {
        auto *b = startBtn(1);
        b->setLeft(b->left() + 4);
        QString caption = b->text();
        const qsizetype at = caption.indexOf(QLatin1String("Cell."));
        if (at >= 0) b->setText(caption.replace(at, 5, QStringLiteral("Cellulare")));
    }
    // The button group's exclusivity clears the other start button.
    startBtn(tidbits::pStartup ? 1 : 0)->setValue(true);
    disableOK();
}

void prefWin::Event_Open() {
    // The title is the kPref text with its points removed.
    setTitle(withoutPoints(tidbits::kPref()));
}

void prefWin::Event_Activate() {
    // Repeated at every activation because the full keyboard mode can change while the window is
    // in the background; the tab chain is rebuilt each time, and any missing control is skipped
    // without breaking the chain.
    const bool full = sonaro::fullKeyboard::getMode();
    sonaro::fullKeyboard::setControls(*this, full);
    if (Control *well = find(QStringLiteral("Canvas7"))) {
        well->tabStop = full;
        well->widget()->setFocusPolicy(full ? Qt::StrongFocus : Qt::NoFocus);
    }
    // The reading order of the window.
    QWidget *previous = nullptr;
    const auto chain = [&previous](Control *c) {
        if (!c || !c->widget()) return;
        if (previous) setTabOrder(previous, c->widget());
        previous = c->widget();
    };
    chain(RadioBtn(0));
    chain(RadioBtn(1));
    chain(checkBox("CheckBox5"));
    chain(find(QStringLiteral("Canvas7")));
    for (const char *box : {"CheckBox4", "insertBox", "highlightBox"}) chain(checkBox(box));
    chain(startBtn(1));
    chain(startBtn(0));
    for (const char *box : {"CheckBox8", "CheckBox3", "CheckBox2"}) chain(checkBox(box));
    for (int i = 0; i <= 2; ++i) chain(MP3Bnt(i));
    chain(find(QStringLiteral("PushButton2")));
    chain(find(QStringLiteral("PushButton1")));
}

// ---- the colour well and the note names ----

void prefWin::Canvas7_Paint(Control &, QPainter &g) {
    // For the 39 by 20 well the colour fills the rectangle at (2, 2), 35 wide and 16 high, inside
    // the two-pixel frame.
    const int W = g.device()->width(), H = g.device()->height();
    const QPalette &p = palette();
    // A sunken frame: dark top and left edges, light bottom and right ones, two pixels each.
    g.setPen(QPen(p.color(QPalette::Dark), 2, Qt::SolidLine, Qt::FlatCap));
    // A flat-capped 2-pixel pen on row 1 covers rows 0 and 1; the light edges are drawn as two
    // 1-pixel lines each.
    g.drawLine(0, 1, W, 1);
    g.drawLine(1, 0, 1, H);
    g.setPen(QPen(p.color(QPalette::Light), 1));
    g.drawLine(1, H - 2, W, H - 2);
    g.drawLine(0, H - 1, W, H - 1);
    g.drawLine(W - 1, 0, W - 1, H);
    g.drawLine(W - 2, 1, W - 2, H - 2);
    g.fillRect(2, 2, W - 4, H - 4, tidbits::theAclr.toQColor());
}

bool prefWin::Canvas7_MouseDown(Control &c, int, int) {
    // A contextual click puts back kDefaultAclr and returns true; an ordinary click opens the
    // picker and returns false.
    if (static_cast<ColourWell &>(c).contextual) {
        tidbits::theAclr = kDefaultAclr;
        c.widget()->update();
        enableOK();
        return true;
    }
    pickColour();
    return false;
}

bool prefWin::Canvas7_KeyDown(const QString &key) {
    // Space opens the picker only in full keyboard mode, the only mode in which the well can have
    // the focus; false is returned every time.
    if (sonaro::fullKeyboard::isFullKeyboard && key == QLatin1String(" ")) pickColour();
    return false;
}

void prefWin::pickColour() {
    // An empty result means the picker was cancelled and the colour stays. A pick is written to
    // tidbits::theAclr at once, which OK then leaves as it is.
    const std::optional<QColor> picked =
        sonaro::dialogs().pickColor(this, tidbits::theAclr.toQColor(), QString());
    if (!picked) return;
    tidbits::theAclr = sonaro::Rgb::from(*picked);
    if (Control *well = find(QStringLiteral("Canvas7"))) well->widget()->update();
    enableOK();
}

void prefWin::RadioBtn_Open() {
    // The literal setting at opening, so that OK redraws the note names only when it changed.
    RadioBtn(tidbits::theLiteral ? 1 : 0)->setValue(true);
    previousValue = tidbits::theLiteral;
    disableOK();
}

// ---- the recorder choice ----

void prefWin::MP3Bnt_Open() {
    // clampChoice turns the stored pMP3 into an index the three buttons have. The Other program's
    // display name is copied from Preferences, and edits to it stay here until OK hands it back.
    MP3Bnt(recording::clampChoice(tidbits::pMP3))->setValue(true);
    disableOK();
    const auto *prefs = w_.feature<Preferences>();
    tempOther = prefs ? prefs->mTempOther : QString();
}

void prefWin::otherHelpTag(Control &c) {
    // E.g. with tempOther "Recorder": the kTheHelper text, "Recorder’.", a line break, then
    // kChangeOther.
    c.setHelpTag(kTheHelper() + tempOther + QStringLiteral("’.\n") + kChangeOther());
}

void prefWin::MP3Bnt_MouseEnter(Control &c) {
    entered = true;
    // Cleared on every entry; only the Other button, while chosen and with a stored location,
    // shows a tag.
    c.setHelpTag(QString());
    if (c.index() == 2 && MP3Bnt(2)->value() && !tidbits::pHelperOther.isEmpty()) otherHelpTag(c);
}

void prefWin::MP3Bnt_Action(Control &c) {
    enableOK();
    // A choice made by the window's own loading, or by a key while the pointer is elsewhere.
    if (!entered) return;
    const int i = c.index();
    // A reference into the stored locations: assigning to location stores a program's path at
    // once, whether or not OK follows.
    QString &location = recording::storedLocation(i);
    bool ask = false;
    QString name;
    switch (i) {
        case recording::Audacity:
            name = QStringLiteral("Audacity");
            // Audacity is searched for first, and the user is asked only when it is not found.
            if (location.isEmpty()) {
                const QString found = w_.findAudacity();
                if (!found.isEmpty())
                    location = found;
                else
                    ask = true;
            }
            break;
        case recording::WireTap:
            name = QStringLiteral("WireTap");
            ask = location.isEmpty();
            break;
        default:
            name = kHelper();
            // Other is asked for when nothing is stored, or whenever Option/Alt is held at this
            // moment, so a held key picks a new program over the stored one.
            ask = location.isEmpty() || sonaro::keyboard().now().option();
            break;
    }
    if (ask) {
        sonaro::MessageSpec refusal =
            recording::missingMessage(i, tempOther.isEmpty() ? withoutPoints(kOther()) : tempOther);
        refusal.alternateVisible = false;
        const QString picked =
            recording::locateProgram(nullptr, kSelect() + name + QStringLiteral("’."), QString(), refusal);
        // An empty result means the user gave up and the stored location stays as it was; only
        // Other also records the picked file's name for display.
        if (!picked.isEmpty()) {
            location = picked;
            if (i == recording::Other) tempOther = QFileInfo(picked).fileName();
        }
    }
    // Whenever Other ends up chosen with a stored location, including right after a pick, the user
    // hears a beep and gets the tag saying how to change it.
    if (MP3Bnt(2)->value() && !tidbits::pHelperOther.isEmpty()) {
        beep()();
        otherHelpTag(c);
    }
}

// ---- OK and Cancel ----

void prefWin::PushButton1_Action() {
    // A programmatic click still does nothing while nothing has changed.
    if (!PushButton1()->isEnabled()) return;
    tidbits::theLiteral = RadioBtn(1)->value();
    tidbits::pColor = checkBox("CheckBox5")->value();
    // The well's colour is tidbits::theAclr already: the well keeps none of its own.
    tidbits::pPlay = checkBox("CheckBox4")->value();
    tidbits::pStartup = startBtn(1)->value();
    tidbits::pInsert = checkBox("insertBox")->value();
    tidbits::pForceHighligh = checkBox("highlightBox")->value();
    tidbits::pUncheck = checkBox("CheckBox8")->value();
    tidbits::pHeader = checkBox("CheckBox3")->value();
    tidbits::pPrompt = checkBox("CheckBox2")->value();
    // The first chosen recorder wins; with none chosen pMP3 keeps its value.
    for (int i = 0; i <= 2; ++i)
        if (MP3Bnt(i)->value()) {
            tidbits::pMP3 = i;
            break;
        }
    // showNoteNames moves the ring canvas and sets 61 labels, so it runs only when the literal
    // choice differs from the one at opening.
    if (tidbits::theLiteral != previousValue) Preferences::showNoteNames(w_, tidbits::theLiteral);
    w_.resetCan();
    auto *prefs = w_.feature<Preferences>();
    if (prefs) prefs->mTempOther = tempOther;
    w_.setHeadersVis(tidbits::pHeader);
    // The file is written last, after the globals and the main window are in line, so it holds
    // this window's choices.
    if (prefs) prefs->writePref();
    close();
}

void prefWin::PushButton2_Action() {
    close();
}

bool prefWin::runMenuHandler(const QString &handlerName, int) {
    // File > Close acts as Cancel while this window takes the menus; every other handler returns
    // false.
    if (handlerName != QLatin1String("_fileClose_Action")) return false;
    PushButton2_Action();
    return true;
}

// ---- events ----

bool prefWin::Event_KeyDown(const QString &key) {
    // The Help key (F1 here), or Command and "/", opens the help page, an application command.
    const sonaro::KeyboardState &keys = sonaro::keyboard();
    // AsyncKeyDown asks whether Help is held now; the Command and "/" test reads the modifiers of
    // the event being handled.
    const bool help =
        keys.AsyncKeyDown(sonaro::kKeyCodeHelp) || (keys.withEvent().command() && key == QLatin1String("/"));
    if (!help) return false;
    MenuTarget *app = applicationMenuTarget();
    // True only when an application target exists and its Help handler reports it handled the
    // command.
    return app && app->runMenuHandler(QStringLiteral("_helpHelp_Action"), -1);
}

bool prefWin::event(QEvent *e) {
    // The keyboard mode and tab order are brought in line before the base class handles the
    // activation.
    if (e->type() == QEvent::WindowActivate) Event_Activate();
    return sonaro::Window::event(e);
}

void prefWin::keyPressEvent(QKeyEvent *e) {
    // Help is tried first. Return is consumed even while OK is disabled, so it never reaches the
    // focused control.
    if (Event_KeyDown(sonaro::keyString(*e))) return;
    // Return means OK while it is enabled, Esc means Cancel, wherever the focus is.
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter) {
        if (PushButton1()->isEnabled()) PushButton1()->click();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        PushButton2()->click();
        return;
    }
    sonaro::Window::keyPressEvent(e);
}

void prefWin::closeEvent(QCloseEvent *e) {
    // The base class may refuse the close; only an accepted close clears the instance pointer and
    // emits closed.
    sonaro::Window::closeEvent(e);
    if (!e->isAccepted()) return;
    // Checked against this window so that closing an old window never clears a newer one.
    if (openWin() == this) openWin() = nullptr;
    emit closed();
}
