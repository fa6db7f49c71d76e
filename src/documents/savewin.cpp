/*
 * Shows the save-format sheet modally and records the user's choice in the main window's song
 * document. showModal creates a new sheet, registers it in a shared QPointer and runs a local
 * event loop until closeEvent emits closed. The controls are built from layoutSpecs, and their
 * handler names are bound to member actions in CreateControls. When the sheet opens, saverBtn_Open
 * preselects the stored choice; OK writes saveAsText and saveFormat, while Cancel only closes.
 */
#include "documents/savewin.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <cstring>

#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "mainwindow/mainwin.h"
#include "platform/modalwait.h"

using sonaro::controlPlace;
using sonaro::ControlSpec;
using sonaro::controlSpec;
using sonaro::kNoIndex;
using sonaro::PushButton;
using sonaro::RecordWriter;
using sonaro::withFont;

namespace {

// The sheet that is open now, shared by showModal, current and closeEvent. As a QPointer, it reads
// null once the sheet has been deleted.
QPointer<saveWin> &open() {
    static QPointer<saveWin> w;
    return w;
}

ControlSpec staticText(const char *name, int l, int t, int w, int h, int align, const char *family,
                       int tabIndex, QString (*text)()) {
    RecordWriter r = withFont(controlPlace(name, kNoIndex, l, t, w, h, tabIndex), family);
    r.i("TextAlign", align).c("TextColor", 0x000000).b("Multiline", false);
    ControlSpec s = controlSpec("StaticText", name, kNoIndex, r);
    s.caption = text;
    return s;
}

ControlSpec radio(int index, int top, int tabIndex, std::function<QString()> caption) {
    RecordWriter r = withFont(controlPlace("saverBtn", index, 114, top, 100, 20, tabIndex), "System");
    r.b("TabStop", false).b("Value", false);
    ControlSpec s = controlSpec("saverBtn", "saverBtn", index, r, {{"Open", "saverBtn_Open"}});
    s.caption = std::move(caption);
    return s;
}

ControlSpec pushButton(const char *name, int left, int tabIndex, bool isDefault, bool isCancel,
                       std::function<QString()> caption, const char *handler) {
    RecordWriter r = withFont(controlPlace(name, kNoIndex, left, 156, 74, 20, tabIndex), "System");
    r.b("TabStop", false).b("Default", isDefault).b("Cancel", isCancel);
    ControlSpec s = controlSpec("PushButton", name, kNoIndex, r, {{"Action", handler}});
    s.caption = std::move(caption);
    return s;
}

}  // namespace

QString saveWin::kOutput() {
    return tidbits::text<"saveWin.kOutput">(QStringLiteral("Output format: "));
}
QString saveWin::kTxtFile() {
    return tidbits::text<"saveWin.kTxtFile">(QStringLiteral("text file"));
}
QString saveWin::kForUse() {
    return tidbits::text<"saveWin.kForUse">(QStringLiteral("for a possible use as ringtone for cellphones"));
}

saveWin *saveWin::current() {
    return open();
}

void saveWin::showModal(QWidget *parent) {
    if (open()) return;  // one sheet at a time
    auto *s = new saveWin(parent);
    open() = s;
    // This loop runs until closeEvent emits closed, so showModal returns only after the sheet has
    // been closed and accepted the close.
    QEventLoop loop;
    QObject::connect(s, &saveWin::closed, &loop, &QEventLoop::quit);
    s->show();
    const sonaro::ModalWait wait;
    loop.exec(QEventLoop::DialogExec);
}

saveWin::saveWin(QWidget *parent) : sonaro::Window(parent) {
    setObjectName(QStringLiteral("saveWin"));
    // Each close deletes the sheet, so showModal has to build a new one every time.
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing this sheet does not count towards quitting the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    Layout();
    // A sheet of its window: it holds up that window alone and has no close box; OK and Cancel close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (parent) setWindowModality(Qt::WindowModal);
    CreateControls();
    openControls();
}

void saveWin::Layout() {
    sonaro::applyRecord(
        *this, sonaro::windowRecord(
                   {.placement = 0, .width = 403, .height = 190, .frame = 8, .title = tidbits::kUntitled()}));
}

std::vector<ControlSpec> saveWin::layoutSpecs() {
    // Tab indexes 0 to 5 are used once each across the six controls. Radio index 0 is the text
    // file and index 1 is Sonaro; saverBtn_Open and PushButton1_Action rely on this order.
    std::vector<ControlSpec> v;
    v.push_back(radio(0, 26, 1, &saveWin::kTxtFile));
    v.push_back(staticText("StaticText1", -9, 26, 120, 20, 2, "System", 0, &saveWin::kOutput));
    v.push_back(radio(1, 79, 3, [] { return QStringLiteral("Sonaro"); }));
    v.push_back(staticText("StaticText2", 134, 47, 265, 18, 0, "smallSystem", 2, &saveWin::kForUse));
    v.push_back(pushButton(
        "PushButton1", 312, 5, true, false, [] { return QStringLiteral("OK"); }, "PushButton1_Action"));
    v.push_back(pushButton("PushButton2", 226, 4, false, true, &tidbits::kCancel, "PushButton2_Action"));
    return v;
}

void saveWin::CreateControls() {
    sonaro::HandlerTable handlers;
    handlers.insert(QStringLiteral("saverBtn_Open"),
                    sonaro::Control::Plain([this](sonaro::Control &) { saverBtn_Open(); }));
    handlers.insert(QStringLiteral("PushButton1_Action"),
                    sonaro::Control::Plain([this](sonaro::Control &) { PushButton1_Action(); }));
    handlers.insert(QStringLiteral("PushButton2_Action"),
                    sonaro::Control::Plain([this](sonaro::Control &) { PushButton2_Action(); }));
    // Both saverBtn specs (indexes 0 and 1) get a RadioButton from this factory; every other class
    // gets null.
    const auto extra = [](const char *cls, QWidget *content) -> std::unique_ptr<sonaro::Control> {
        if (std::strcmp(cls, "saverBtn") == 0)
            return std::make_unique<sonaro::RadioButton>(content, "saveWin.saverBtn");
        return nullptr;
    };
    // The names that buildControls returns are kept for unboundNames.
    unbound_ = sonaro::buildControls(*this, layoutSpecs(), handlers, extra);
}

QPushButton *saveWin::PushButton1() const {
    return findAs<PushButton>(QStringLiteral("PushButton1"));
}

QPushButton *saveWin::PushButton2() const {
    return findAs<PushButton>(QStringLiteral("PushButton2"));
}

void saveWin::saverBtn_Open() {
    // With no main window or no song document, asText is false and the Sonaro button (index 1) is
    // preselected.
    const auto *doc = mainWin::exists() ? mainWin::instance()->feature<SongDocument>() : nullptr;
    const bool asText = doc && doc->saveAsText;
    if (auto *b = saverBtn(asText ? 0 : 1)) b->setValue(true);
}

void saveWin::PushButton1_Action() {
    if (auto *doc = mainWin::exists() ? mainWin::instance()->feature<SongDocument>() : nullptr) {
        // The text-file button being on becomes saveAsText. Setting saveFormat to 1 tells the save
        // that OK was pressed. Cancel leaves both fields unchanged, and with no document OK only
        // closes the sheet.
        doc->saveAsText = saverBtn(0)->value();
        doc->saveFormat = 1;
    }
    close();
}

void saveWin::PushButton2_Action() {
    close();
}

void saveWin::Event_Activate() {
    // Full keyboard access is always on for a Linux desktop: the choices and buttons take Tab.
    for (const auto &c : controls()) {
        // Static texts stay out of the tab order.
        if (std::strcmp(c->className(), "StaticText") == 0) continue;
        c->tabStop = true;
        if (QWidget *w = c->widget()) w->setFocusPolicy(Qt::StrongFocus);
    }
}

bool saveWin::event(QEvent *e) {
    // This runs on every activation, before the base class sees the event, so the tab stops are
    // set again each time the sheet comes to the front.
    if (e->type() == QEvent::WindowActivate) Event_Activate();
    return sonaro::Window::event(e);
}

void saveWin::keyPressEvent(QKeyEvent *e) {
    // Return means the default button and Esc the cancel button, wherever the focus is.
    for (const auto &c : controls()) {
        auto *b = dynamic_cast<PushButton *>(c.get());
        if (!b) continue;
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // Only the first matching push button is clicked, and the key goes no further. Here OK is
        // the default button and Cancel the cancel button; any other key reaches the base class.
        if ((enter && b->isDefault()) || (e->key() == Qt::Key_Escape && b->cancel)) {
            b->click();
            return;
        }
    }
    sonaro::Window::keyPressEvent(e);
}

void saveWin::closeEvent(QCloseEvent *e) {
    sonaro::Window::closeEvent(e);
    // If the base class refused the close, the sheet stays registered and showModal keeps waiting.
    if (!e->isAccepted()) return;
    // The slot is cleared only while it still points to this sheet.
    if (open() == this) open() = nullptr;
    // Emitting closed quits the loop in showModal.
    emit closed();
}
