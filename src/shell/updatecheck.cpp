/*
 * Runs one update check as a modal window. check() makes the window and spins a local event loop
 * until the window emits closed. The constructor arms Timer1 with the start delay, and
 * Timer1_Action then builds the version-file address and sends one web request, whose finished
 * signal reaches requestDone. That sorts the outcome into hp_PageReceived or hp_Error, and each
 * branch of the reply ends in say, askUpgrade or close, so the loop ends. The open-window pointer
 * and the Settings block are file-wide state shared by every window.
 */
#include "shell/updatecheck.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QEventLoop>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <cstring>

#include "app/tidbits.h"
#include "documents/preferences.h"
#include "platform/dialogs.h"
#include "platform/modalwait.h"
#include "platform/modetimer.h"
#include "shell/aboutbox.h"

using sonaro::ControlSpec;
using sonaro::PushButton;
using sonaro::RecordWriter;

namespace {

// A version file is a few lines; anything much larger is not one.
constexpr qint64 kMostBytes = 64 * 1024;

// Process-wide values written by setExtraCertificates and setTimings. The delay is read when a
// window is constructed; the certificates and timeout are read when its request is sent. A change
// therefore reaches the next read, not a request already out.
struct Settings {
    QByteArray extraCertificatesPem;
    int startDelayMs = 1000;
    int timeoutMs = 30000;
};
// A function-local static, made on first use, so it exists before any setter or window touches it.
Settings &settings() {
    static Settings s;
    return s;
}

// The one open window. The QPointer turns null by itself when the window is destroyed, and
// closeEvent clears it earlier, at the close itself.
QPointer<updateWin> &open() {
    static QPointer<updateWin> w;
    return w;
}

// The control made for the layout class "ProgressBar". It takes the integer properties "value" and
// "maximum" from the control record and hides the percentage text.
class ProgressBar : public sonaro::ControlWidget<QProgressBar> {
  public:
    explicit ProgressBar(QWidget *parent) : ControlWidget<QProgressBar>("ProgressBar", parent) {
        setTextVisible(false);
    }

  protected:
    // Only these two names get a type from this class; any other name gets none here.
    std::optional<sonaro::PropType> ownPropertyType(const QString &n) const override {
        if (n == QLatin1String("value") || n == QLatin1String("maximum")) return sonaro::PropType::Integer;
        return std::nullopt;
    }
    // A value that is not a 32-bit integer is ignored for both properties.
    void setOwnProperty(const QString &n, const sonaro::PropValue &v) override {
        const auto *i = std::get_if<std::int32_t>(&v);
        if (!i) return;
        if (n == QLatin1String("maximum")) setRange(0, *i);  // 0: a bar that keeps moving
        if (n == QLatin1String("value")) setValue(*i);
    }
};

// A placement record for a control with no index: left, top, width, height and tab order.
RecordWriter place(const char *name, int l, int t, int w, int h, int tabIndex) {
    return sonaro::controlPlace(name, sonaro::kNoIndex, l, t, w, h, tabIndex);
}

// The INI file read by serverBase, inside the preferences folder.
QString settingsFile() {
    return prefsfile::prefsFolder() + QStringLiteral("/Sonaro Updates.ini");
}

}  // namespace

// ---- texts ----

QString updateWin::kUpd() {
    return tidbits::text<"updateWin.kUpd">(QStringLiteral("Updates"));
}
QString updateWin::kCheckStatic() {
    return tidbits::text<"updateWin.kCheckStatic">(QStringLiteral("Checking for updates..."));
}
QString updateWin::kNotContacted(const QString &host) {
    // %1 takes the host name; "\r" separates lines in these texts, the same line end
    // hp_PageReceived gives the description.
    return tidbits::text<"updateWin.kNotContacted">(
               QStringLiteral("“%1” could not be contacted.\rPlease try again later."))
        .arg(host);
}
QString updateWin::kNoModule() {
    return tidbits::text<"updateWin.kNoModule">(
        QStringLiteral("Sonaro cannot check for updates because its network module is missing."));
}
QString updateWin::kBadModule() {
    return tidbits::text<"updateWin.kBadModule">(
        QStringLiteral("Sonaro cannot check for updates because its network module cannot be used."));
}
QString updateWin::kMakeOnline() {
    return tidbits::text<"updateWin.kMakeOnline">(QStringLiteral("Make sure you are ONLINE..."));
}
QString updateWin::kCurrentV() {
    return tidbits::text<"updateWin.kCurrentV">(
        QStringLiteral("You are using the current version. No update is necessary."));
}
QString updateWin::kPageNotAv() {
    return tidbits::text<"updateWin.kPageNotAv">(QStringLiteral("Requested page not available."));
}
QString updateWin::kFreeUpgr() {
    return tidbits::text<"updateWin.kFreeUpgr">(
        QStringLiteral("This is a free upgrade.\rWould you like to automatically download this update?"));
}
QString updateWin::kTheVrs() {
    // kTheVrs, kIsNow and kNewerV are fragments that askUpgrade and newerVr join around version
    // numbers. For example, newerVr builds kTheVrs + running version + kNewerV + offered version +
    // ").".
    return tidbits::text<"updateWin.kTheVrs">(QStringLiteral("The version you are using ("));
}
QString updateWin::kIsNow() {
    return tidbits::text<"updateWin.kIsNow">(QStringLiteral(" is now available (you are using version "));
}
QString updateWin::kNewerV() {
    return tidbits::text<"updateWin.kNewerV">(
        QStringLiteral(") is newer than the one available for download ("));
}
QString updateWin::kNewerExpl() {
    return tidbits::text<"updateWin.kNewerExpl">(
        QStringLiteral("You may have received the newer version directly from VelbiSoftware."));
}
QString updateWin::kVersStr() {
    return tidbits::text<"updateWin.kVersStr">(QStringLiteral("Version "));
}

// ---- where and what ----

QString updateWin::defaultHost() {
    return QStringLiteral("www.velbisoftware.com");
}

QUrl updateWin::serverBase() {
    const QSettings s(settingsFile(), QSettings::IniFormat);
    return QUrl(s.value(QStringLiteral("server"), QStringLiteral("https://") + defaultHost()).toString());
}

void updateWin::setExtraCertificates(const QByteArray &pem) {
    settings().extraCertificatesPem = pem;
}

void updateWin::setTimings(int startDelayMs, int timeoutMs) {
    settings().startDelayMs = startDelayMs;
    settings().timeoutMs = timeoutMs;
}

QUrl updateWin::versionFileUrl(const QUrl &base, const QString &shortVersion) {
    // Only the first space-separated word is used. For example, "2.1 beta" gives "2.1", and the
    // path ends in "/updates/2.1.xml".
    const QString word = shortVersion.section(QLatin1Char(' '), 0, 0);
    QUrl url = base;
    QString path = base.path();
    if (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path + QStringLiteral("/updates/") + word + QStringLiteral(".xml"));
    return url;
}

std::optional<QString> updateWin::returnValue(const QString &content, const QString &tag) {
    const QString open = startTag(tag);
    // The search finds the first opening tag, then the first closing tag after it. With tag "a",
    // "<a>x</a>" gives "x", and "<a></a>" gives an empty string rather than none.
    const qsizetype at = content.indexOf(open);
    if (at < 0) return std::nullopt;
    const qsizetype start = at + open.size();
    const qsizetype end = content.indexOf(endTag(tag), start);
    if (end < 0) return std::nullopt;
    return content.mid(start, end - start);
}

std::optional<std::vector<int>> updateWin::versionParts(const QString &version) {
    // The version is trimmed and split on points; more than four parts is refused. "2.1.0" gives
    // {2,1,0}, while "2..1", "v2" and an empty string all fail on an empty or non-digit part.
    const QStringList parts = version.trimmed().split(QLatin1Char('.'));
    if (parts.size() > 4) return std::nullopt;
    std::vector<int> numbers;
    for (const QString &p : parts) {
        // At most nine digits keeps toInt inside int's range: 999999999 fits, and ten digits could
        // not be relied on to.
        if (p.isEmpty() || p.size() > 9) return std::nullopt;
        for (const QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        numbers.push_back(p.toInt());
    }
    return numbers;
}

int updateWin::compareVersions(const std::vector<int> &a, const std::vector<int> &b) {
    // The shorter list is padded with zeros. {2,1} against {2,1,0} gives 0; {2,1} against {2,0,9}
    // differs at index 1, where 1 > 0, so it gives 1.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int x = i < a.size() ? a[i] : 0;
        const int y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool updateWin::acceptableDownload(const QString &address, const QString &makerHost) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && url.userInfo().isEmpty() &&
           !makerHost.isEmpty() && url.host().compare(makerHost, Qt::CaseInsensitive) == 0;
}

// ---- the window ----

updateWin *updateWin::existing() {
    return open();
}

void updateWin::check() {
    // A second call while a window is open returns at once, without waiting for that check.
    if (open()) return;  // one check at a time
    auto *w = new updateWin();
    open() = w;
    // The loop quits on closed, which closeEvent emits, so check() returns only after the window
    // has closed.
    QEventLoop loop;
    QObject::connect(w, &updateWin::closed, &loop, &QEventLoop::quit);
    w->show();
    const sonaro::ModalWait wait;
    loop.exec(QEventLoop::DialogExec);
}

// The window has no parent. It deletes itself on close, and its closing does not count toward
// quitting the application.
updateWin::updateWin() : sonaro::Window(nullptr) {
    setClosesOnEscape(true);
    setObjectName(QStringLiteral("updateWin"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setTitle(kUpd());
    Layout();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    CreateControls();
    openControls();
    // Event_Open: the request goes out a moment after the window is up.
    if (auto *t = findAs<sonaro::ModeTimer>(QStringLiteral("Timer1"))) {
        // The record's Period of 1000 and Mode of 0 are replaced here, so the delay always comes
        // from settings().startDelayMs.
        t->setPeriod(settings().startDelayMs);
        t->setMode(1);
    }
}

void updateWin::Layout() {
    sonaro::applyRecord(*this,
                        sonaro::windowRecord({.placement = 0, .width = 320, .height = 95, .frame = 1}));
}

std::vector<ControlSpec> updateWin::layoutSpecs() {
    std::vector<ControlSpec> v;
    {
        // A Maximum of 0 makes the bar a moving busy bar while the request runs.
        RecordWriter r = place("ProgressBar1", 20, 28, 280, 12, 0);
        r.i("Value", 0).i("Maximum", 0).b("TabStop", true);
        v.push_back(sonaro::controlSpec("ProgressBar", "ProgressBar1", sonaro::kNoIndex, r));
    }
    {
        RecordWriter r = place("StaticText1", 20, 5, 236, 20, 1);
        r.s("TextFont", QStringLiteral("System")).i("TextSize", 0).b("Bold", false).b("Italic", false);
        r.b("Underline", false).i("TextAlign", 0).c("TextColor", 0x000000).b("Multiline", false);
        ControlSpec s = sonaro::controlSpec("StaticText", "StaticText1", sonaro::kNoIndex, r);
        // The caption is given as a function, so the text is fetched when the control is built.
        s.caption = &updateWin::kCheckStatic;
        v.push_back(s);
    }
    {
        RecordWriter r = place("PushButton1", 228, 59, 74, 20, 2);
        r.b("Cancel", true).b("Default", false).b("TabStop", false).s("TextFont", QStringLiteral("System"));
        r.i("TextSize", 0);
        ControlSpec s = sonaro::controlSpec("PushButton", "PushButton1", sonaro::kNoIndex, r,
                                            {{"Action", "PushButton1_Action"}});
        s.caption = &tidbits::kCancel;
        v.push_back(s);
    }
    {
        RecordWriter r;
        r.s("Name", QStringLiteral("Timer1")).i("Mode", 0).i("Period", 1000);
        v.push_back(
            sonaro::controlSpec("Timer", "Timer1", sonaro::kNoIndex, r, {{"Action", "Timer1_Action"}}));
    }
    return v;
}

void updateWin::CreateControls() {
    sonaro::HandlerTable h;
    using C = sonaro::Control;
    // The keys must match the "Action" entries in layoutSpecs; renaming a handler means changing
    // both places.
    h.insert(QStringLiteral("PushButton1_Action"), C::Plain([this](C &) { PushButton1_Action(); }));
    h.insert(QStringLiteral("Timer1_Action"), C::Plain([this](C &) { Timer1_Action(); }));
    // Builds the ProgressBar class and returns null for every other class name.
    const auto extra = [](const char *cls, QWidget *content) -> std::unique_ptr<sonaro::Control> {
        if (std::strcmp(cls, "ProgressBar") == 0) return std::make_unique<ProgressBar>(content);
        return nullptr;
    };
    sonaro::buildControls(*this, layoutSpecs(), h, extra);
}

QProgressBar *updateWin::ProgressBar1() const {
    return findAs<ProgressBar>(QStringLiteral("ProgressBar1"));
}

QPushButton *updateWin::PushButton1() const {
    return findAs<PushButton>(QStringLiteral("PushButton1"));
}

// ---- the request ----

void updateWin::Timer1_Action() {
    const QUrl base = serverBase();
    // Over HTTPS only: what the reply says decides what the browser opens.
    if (base.scheme() != QLatin1String("https") || base.host().isEmpty()) {
        hp_Error(0);
        return;
    }
    sonaro::WebRequest::Get get;
    get.url = versionFileUrl(base, AppVersion::current().shortVersion);
    get.extraCertificatesPem = settings().extraCertificatesPem;
    get.timeoutMs = settings().timeoutMs;
    // A reply over 64 KiB ends as TooLarge instead of being read.
    get.mostBytes = kMostBytes;
    request_ = sonaro::WebRequest::get(get, this);
    connect(request_, &sonaro::WebRequest::finished, this, &updateWin::requestDone);
}

void updateWin::requestDone() {
    // request_ is cleared first, so a second call finds nothing and returns. deleteLater rather
    // than delete keeps answer() readable until this function returns.
    sonaro::WebRequest *request = request_;
    if (!request) return;
    request_ = nullptr;
    request->deleteLater();
    using Outcome = sonaro::WebRequest::Outcome;
    const sonaro::WebRequest::Answer &answer = request->answer();
    switch (answer.outcome) {
        case Outcome::Answered:
            hp_PageReceived(answer.httpStatus, QString::fromUtf8(answer.body));
            break;
        case Outcome::TooLarge:
            // Status 0 falls into hp_PageReceived's refusal branch, which says "Requested page not
            // available."
            hp_PageReceived(0, QStringLiteral("?"));  // not a version file
            break;
        case Outcome::Cancelled:
            // -3205 makes hp_Error close the window with no message.
            hp_Error(-3205);
            break;
        case Outcome::Unreachable:
            hp_Error(103);  // most likely not online
            break;
        case Outcome::NoModule:
            // Nobody was asked: what is said is only that the check cannot be made, and why.
            say(answer.why.isEmpty() ? kNoModule() : kBadModule(), answer.why);
            break;
        case Outcome::Failed:
        case Outcome::TimedOut:
            hp_Error(0);
            break;
    }
}

void updateWin::hp_PageReceived(int httpStatus, const QString &content) {
    // A refusal is said even when it comes without a page; only an empty answer ends quietly.
    if (httpStatus != 200) {
        say(kPageNotAv(), QString());
        return;
    }
    if (content.isEmpty()) {
        close();
        return;
    }
    const std::optional<QString> version = returnValue(content, QStringLiteral("CurrentVersion"));
    std::optional<QString> description = returnValue(content, QStringLiteral("Description"));
    const std::optional<QString> downloadUrl = returnValue(content, QStringLiteral("DownloadUrlOSX"));
    // The version is parsed only when its tag was found; a missing tag counts as no version.
    const std::optional<std::vector<int>> theirs = version ? versionParts(*version) : std::nullopt;
    // A reply without its tags, with a version that is no version, or naming a download anywhere
    // but on the update server over HTTPS is not a version file of ours.
    if (!theirs || !description || !downloadUrl || !acceptableDownload(*downloadUrl, serverBase().host())) {
        say(kPageNotAv(), QString());
        return;
    }
    // "\r\n" is turned into "\r" first, then any remaining "\n" into "\r", so mixed line ends all
    // come out as the "\r" the texts use.
    description->replace(QLatin1String("\r\n"), QLatin1String("\r")).replace(QLatin1Char('\n'), QChar(13));
    // The busy bar is hidden before the answer's message appears.
    if (QProgressBar *bar = ProgressBar1()) bar->hide();
    const AppVersion running = AppVersion::current();
    // The running major, minor and bug numbers are compared with the offered version. With 2.1.0
    // running, "2.1" is current, "2.2" gives -1 and the offer, and "2.0.9" gives 1 and newerVr.
    const int order = compareVersions({running.major, running.minor, running.bug}, *theirs);
    if (order == 0)
        say(kCurrentV(), QString());
    else if (order < 0)
        askUpgrade(*version, *description, downloadUrl->trimmed());
    else
        newerVr(*version);
}

void updateWin::hp_Error(int code) {
    if (code == -3205) {
        close();
        return;
    }
    // The server asked, which the settings may have put elsewhere than the default one.
    const QUrl base = serverBase();
    // The host names the server; without one, the whole base string does. Code 103 adds the advice
    // to go online.
    say(kNotContacted(base.host().isEmpty() ? base.toString() : base.host()),
        code == 103 ? kMakeOnline() : QString());
}

void updateWin::askUpgrade(const QString &version, const QString &description, const QString &downloadUrl) {
    sonaro::MessageSpec ask;
    // The message reads kVersStr, the offered version, kIsNow, the running version in dotted form,
    // "). " and the free-upgrade question.
    ask.message = kVersStr() + version + kIsNow() + AppVersion::current().dotted() + QStringLiteral("). ") +
                  kFreeUpgr();
    ask.explanation = description;
    ask.icon = 3;
    ask.cancelVisible = true;
    ask.cancelCaption = tidbits::kCancel();
    // Only the Action answer opens the address in the browser; the window closes either way.
    if (sonaro::dialogs().message(this, ask) == sonaro::Answer::Action)
        QDesktopServices::openUrl(QUrl(downloadUrl, QUrl::StrictMode));
    close();
}

void updateWin::newerVr(const QString &version) {
    say(kTheVrs() + AppVersion::current().dotted() + kNewerV() + version + QStringLiteral(")."),
        kNewerExpl());
}

// dialogs().message returns once the message is answered, and only then does the window close,
// ending check().
void updateWin::say(const QString &message, const QString &explanation) {
    sonaro::MessageSpec spec;
    spec.message = message;
    spec.explanation = explanation;
    sonaro::dialogs().message(this, spec);
    close();
}

void updateWin::PushButton1_Action() {
    close();
}

void updateWin::closeEvent(QCloseEvent *e) {
    // Event_CancelClose: the request goes with the window, and nothing it sends later arrives.
    if (sonaro::WebRequest *request = request_) {
        request_ = nullptr;
        request->disconnect(this);
        delete request;
    }
    sonaro::Window::closeEvent(e);
    // Gone for the program from here on, though deleted only once the event loop gets to it.
    if (open() == this) open() = nullptr;
    emit closed();
}
