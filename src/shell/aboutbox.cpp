#include "shell/aboutbox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QScreen>
#include <QUrl>
#include <cstring>

#include "app/pictures.h"
#include "app/tidbits.h"
#include "shell/version.h"

using sonaro::ControlSpec;
using sonaro::RecordWriter;

namespace {

// Empty means current() reads the build constants.
std::optional<AppVersion> &versionOverride() {
    static std::optional<AppVersion> v;
    return v;
}

// The QPointer turns null when the box, deleted on close, is destroyed, so showAbout then makes a
// new one.
QPointer<aboutDialog> &open() {
    static QPointer<aboutDialog> w;
    return w;
}

RecordWriter place(int index, int l, int t, int w, int h, int tabIndex) {
    RecordWriter r;
    r.s("Name", QStringLiteral("Statics")).i("Index", index).i("Left", l).i("Top", t).i("Width", w);
    r.i("Height", h).b("LockLeft", true).b("LockTop", false).b("LockRight", index != 3);
    r.b("LockBottom", index == 3).i("TabPanelIndex", 0).i("TabIndex", tabIndex).b("Visible", true);
    r.b("Enabled", true).b("TabStop", true);
    return r;
}

// Every member has the same class, name and handler names and is told apart only by its index,
// which also serves as its tab index.
ControlSpec statics(int index, int l, int t, int w, int h, const char *font, int size, bool bold,
                    std::uint32_t color, const QString &layoutText) {
    RecordWriter r = place(index, l, t, w, h, index);
    r.s("Text", layoutText).s("TextFont", QString::fromLatin1(font)).i("TextSize", size).b("Bold", bold);
    r.b("Italic", false).b("Underline", false).i("TextAlign", 1).c("TextColor", color).b("Multiline", false);
    ControlSpec s;
    s.cls = "Statics";
    s.name = QStringLiteral("Statics");
    s.index = index;
    s.record = r;
    s.events = {{"Open", "Statics_Open"},
                {"MouseDown", "Statics_MouseDown"},
                {"MouseEnter", "Statics_MouseEnter"},
                {"MouseExit", "Statics_MouseExit"},
                {"MouseUp", "Statics_MouseUp"}};
    return s;
}

}  // namespace

// ---- the version ----

AppVersion AppVersion::current() {
    if (versionOverride()) return *versionOverride();
    AppVersion v;
    v.major = sonaroversion::kMajor;
    v.minor = sonaroversion::kMinor;
    v.bug = sonaroversion::kBug;
    v.shortVersion = QString::fromLatin1(sonaroversion::kShort);
    v.longVersion = v.shortVersion + QStringLiteral(", © VelbiSoftware");
    v.displayName = QGuiApplication::applicationDisplayName();
    return v;
}

void AppVersion::setCurrent(std::optional<AppVersion> v) {
    versionOverride() = std::move(v);
}

QString AppVersion::dotted() const {
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(bug);
}

// ---- texts ----

QString aboutDialog::kvVersion() {
    return tidbits::text<"aboutDialog.kvVersion">(QStringLiteral("Version: "));
}

QString aboutDialog::kTheUrl() {
    return tidbits::text<"aboutDialog.kTheUrl">(QStringLiteral("https://www.velbisoftware.com/"));
}

// Traced: for "1.2.3, ©  Owner" the field after the first comma is " ©  Owner"; dropping three
// characters leaves " Owner", the line reads "©  Owner", and the first double blank loses one
// blank, giving "© Owner". Text after a second comma is ignored; no comma gives an empty line.
QString aboutDialog::setCopyright(const QString &longVersion) {
    const qsizetype comma = longVersion.indexOf(QLatin1Char(','));
    if (comma < 0) return {};
    const QString field = longVersion.mid(comma + 1).section(QLatin1Char(','), 0, 0);
    // The field begins with a blank, the sign and a blank, which the line puts back itself; a
    // field too short to hold them holds no owner either.
    if (field.size() <= 3) return {};
    QString line = QStringLiteral("© ") + field.right(field.size() - 3);
    const qsizetype pair = line.indexOf(QLatin1String("  "));
    if (pair >= 0) line.remove(pair, 1);
    return line;
}

// Only the first ".app" is removed, and each "&" is doubled: "A&B.app" gives "A&&B".
QString aboutDialog::nameLine(const QString &displayName) {
    QString name = displayName;
    const qsizetype app = name.indexOf(QLatin1String(".app"));
    if (app >= 0) name.remove(app, 4);
    return name.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// ---- the window ----

aboutDialog *aboutDialog::existing() {
    return open();
}

aboutDialog *aboutDialog::showAbout() {
    if (!open()) open() = new aboutDialog();
    aboutDialog *box = open();
    box->show();
    box->raise();
    box->activateWindow();
    return box;
}

// setWindowFlags replaces any flags the record set, leaving title and close button only; controls
// exist before openControls runs their Open handlers. WA_QuitOnClose off keeps the box's closing
// from ending the application when it is the last window.
aboutDialog::aboutDialog() : sonaro::Window(nullptr) {
    setClosesOnEscape(true);
    setObjectName(QStringLiteral("aboutDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    Layout();
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    CreateControls();
    openControls();
    // On the main screen, in its middle.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // availableGeometry leaves out the screen areas the desktop reserves.
        QRect r(QPoint(0, 0), contentSize());
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void aboutDialog::Layout() {
    sonaro::applyRecord(*this, sonaro::windowRecord({.placement = 2,
                                                     .width = 304,
                                                     .height = 200,
                                                     .frame = 0,
                                                     .title = QString(),
                                                     .closeButton = true}));
}

// Positions are content pixels: the canvas at x 122 centres its 60 pixels in 304 ((304 − 60) / 2),
// and the link at x 82 centres its 140 ((304 − 140) / 2).
std::vector<ControlSpec> aboutDialog::layoutSpecs() {
    std::vector<ControlSpec> v;
    v.push_back(statics(0, 0, 83, 304, 21, "system", 14, true, 0x000000, QStringLiteral("Sonaro")));
    v.push_back(statics(1, 0, 109, 304, 16, "smallsystem", 0, false, 0x000000, QStringLiteral("Version")));
    v.push_back(statics(2, 0, 130, 304, 16, "smallsystem", 0, false, 0x000000, QStringLiteral("Copyright")));
    {
        RecordWriter r;
        r.s("Name", QStringLiteral("Canvas1")).i("Left", 122).i("Top", 9).i("Width", 60).i("Height", 60);
        r.b("EraseBackground", true).b("DoubleBuffer", false).b("AcceptFocus", false).b("AcceptTabs", false);
        r.b("UseFocusRing", false).b("TabStop", false).b("Visible", true).b("Enabled", true);
        ControlSpec s;
        s.cls = "Canvas";
        s.name = QStringLiteral("Canvas1");
        s.record = r;
        s.picture = [] { return app60(); };
        v.push_back(s);
    }
    // The link: the maker's host, wider than the 90 pixels of its first design so that the host
    // name fits in the small font.
    v.push_back(statics(3, 82, 182, 140, 16, "smallsystem", 0, false, 0x0000FF,
                        QStringLiteral("www.velbisoftware.com")));
    return v;
}

// Handlers are found by the names in each spec's events; the factory makes a StaticText for the
// Statics class and returns null for any other. The lambdas capture this.
void aboutDialog::CreateControls() {
    sonaro::HandlerTable h;
    using C = sonaro::Control;
    h.insert(QStringLiteral("Statics_Open"), C::Plain([this](C &c) { Statics_Open(c); }));
    h.insert(QStringLiteral("Statics_MouseDown"),
             C::MouseDownFn([this](C &c, int, int) { return Statics_MouseDown(c); }));
    h.insert(QStringLiteral("Statics_MouseUp"),
             C::MouseUpFn([this](C &c, int x, int y) { Statics_MouseUp(c, x, y); }));
    h.insert(QStringLiteral("Statics_MouseEnter"), C::Plain([this](C &c) { Statics_MouseEnter(c); }));
    h.insert(QStringLiteral("Statics_MouseExit"), C::Plain([this](C &c) { Statics_MouseExit(c); }));
    const auto extra = [](const char *cls, QWidget *content) -> std::unique_ptr<sonaro::Control> {
        if (std::strcmp(cls, "Statics") == 0)
            return std::make_unique<sonaro::StaticText>(content, "aboutDialog.Statics");
        return nullptr;
    };
    sonaro::buildControls(*this, layoutSpecs(), h, extra);
}

void aboutDialog::Statics_Open(sonaro::Control &c) {
    auto *line = dynamic_cast<sonaro::StaticText *>(&c);
    if (!line) return;
    const AppVersion v = AppVersion::current();
    switch (c.index()) {
        case 0:
            line->setText(nameLine(v.displayName));
            // As a caption with a buddy, the label shows a doubled "&" single.
            line->setBuddy(line);
            break;
        case 1:
            // The label plus the long version up to its first comma, as in "Version: 1.2.3".
            line->setText(kvVersion() + v.longVersion.section(QLatin1Char(','), 0, 0));
            break;
        case 2:
            line->setText(setCopyright(v.longVersion));
            break;
        default:
            break;  // the link keeps its layout text
    }
}

bool aboutDialog::Statics_MouseDown(sonaro::Control &c) {
    return c.index() == 3;
}

void aboutDialog::Statics_MouseEnter(sonaro::Control &c) {
    // Hover sets another colour; leaving puts back the link's layout colour.
    if (c.index() == 3) Statics(3)->setTextColor(sonaro::Rgb{0xFF00FF});
}

void aboutDialog::Statics_MouseExit(sonaro::Control &c) {
    if (c.index() == 3) Statics(3)->setTextColor(sonaro::Rgb{0x0000FF});
}

void aboutDialog::Statics_MouseUp(sonaro::Control &c, int x, int y) {
    if (c.index() != 3) return;
    sonaro::StaticText *link = Statics(3);
    link->setTextColor(sonaro::Rgb{0x0000FF});
    // A press that is let go elsewhere is taken back, as with a button.
    if (!QRect(QPoint(0, 0), link->QLabel::size()).contains(x, y)) return;
    QDesktopServices::openUrl(QUrl(kTheUrl()));
}

bool aboutDialog::runMenuHandler(const QString &handlerName, int) {
    if (handlerName != QLatin1String("_fileClose_Action")) return false;
    close();
    return true;
}

