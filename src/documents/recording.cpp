#include "documents/recording.h"

#include <sys/xattr.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/filetypes.h"
#include "app/tidbits.h"
#include "documents/preferences.h"
#include "mainwindow/mainwin.h"
#include "platform/keyboardstate.h"

namespace recording {

namespace {

std::unique_ptr<Launcher> &installed() {
    static std::unique_ptr<Launcher> l;
    return l;
}

// The first "audacity" of a text, in any case, replaced by another name.
QString replaceFirstAudacity(QString text, const QString &name) {
    const qsizetype at = text.indexOf(QLatin1String("audacity"), 0, Qt::CaseInsensitive);
    if (at >= 0) text.replace(at, 8, name);
    return text;
}

}  // namespace

bool DesktopLauncher::start(const QString &program) {
    // Only a regular executable file by its full path (a bare name would be looked up on the PATH);
    // no shell and no arguments: the path is the whole command.
    return isProgram(program) && QProcess::startDetached(program, {});
}

bool DesktopLauncher::openPage(const QUrl &page) {
    return QDesktopServices::openUrl(page);
}

Launcher &launcher() {
    static DesktopLauncher real;
    auto &l = installed();
    return l ? *l : static_cast<Launcher &>(real);
}

std::unique_ptr<Launcher> installLauncher(std::unique_ptr<Launcher> l) {
    auto previous = std::move(installed());
    installed() = std::move(l);
    return previous;
}

int clampChoice(int choice) {
    return std::clamp(choice, int(Audacity), int(Other));
}

bool isProgram(const QString &path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
    const QFileInfo f(path);
    return f.isFile() && f.isExecutable();
}

QString &storedLocation(int choice) {
    switch (clampChoice(choice)) {
        case Audacity:
            return tidbits::pHelperAudacity;
        case WireTap:
            return tidbits::pHelperWire;
        default:
            return tidbits::pHelperOther;
    }
}

QString programsFolder() {
    const QString bin = QStringLiteral("/usr/bin");
    return QFileInfo(bin).isDir() ? bin : QDir::homePath();
}

QString locateProgram(QWidget *parent, const QString &title, const QString &filter,
                      const sonaro::MessageSpec &refusal, sonaro::Answer *answer) {
    if (answer) *answer = sonaro::Answer::Action;
    for (;;) {
        const QString picked = sonaro::dialogs().openFile(parent, title, programsFolder(), filter);
        if (picked.isEmpty()) return {};
        if (isProgram(picked)) return picked;
        const sonaro::Answer a = sonaro::dialogs().message(parent, refusal);
        if (answer) *answer = a;
        if (a != sonaro::Answer::Action) return {};
    }
}

sonaro::MessageSpec missingMessage(int choice, const QString &otherName) {
    sonaro::MessageSpec m;
    m.icon = 1;
    m.message = tidbits::kAudacityFailed();
    if (choice == WireTap) m.message = replaceFirstAudacity(m.message, QStringLiteral("WireTap"));
    if (choice == Other) m.message = replaceFirstAudacity(m.message, otherName);
    if (choice == Audacity) m.explanation = tidbits::kAudacityFaildedExpl();
    m.actionCaption = tidbits::kLocate();
    m.cancelCaption = tidbits::kCancel();
    m.cancelVisible = true;
    m.alternateCaption = tidbits::kDownload();
    // The other program has no page to download it from.
    m.alternateVisible = choice != Other;
    return m;
}

QUrl downloadPage(int choice) {
    switch (clampChoice(choice)) {
        case Audacity:
            return QUrl(QStringLiteral("https://www.audacityteam.org/download/"));
        case WireTap:
            return QUrl(QStringLiteral("https://www.ambrosiasw.com/"));
        default:
            return {};
    }
}

bool markForITunes(const QString &path) {
    if (!QFileInfo(path).isFile()) {
        errno = ENOENT;
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    return ::setxattr(name.constData(), kCreatorAttribute, kITunesCreator,
                      std::char_traits<char>::length(kITunesCreator), 0) == 0;
}

}  // namespace recording

using namespace recording;

std::unique_ptr<WindowFeature> Recording::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new Recording(w, r));
}

Recording::Recording(mainWin &w, HandlerRegistry &r) : w_(w) {
    r.menu("_fileAudacity_Action", [this](int) { return _fileAudacity_Action(); });
    r.menu("_fileiTunes_Action", [this](int) { return _fileiTunes_Action(); });
}

QString Recording::otherName() const {
    const auto *p = w_.feature<Preferences>();
    return p ? p->mTempOther : QString();
}

void Recording::setOtherName(const QString &name) {
    if (auto *p = w_.feature<Preferences>()) p->mTempOther = name;
}

bool Recording::_fileAudacity_Action() {
    // Read once, as the command starts. The keys are the design's Option, Shift and Control (Alt,
    // Shift and Meta here), never Ctrl: Ctrl is the Command key of the command's own shortcut and
    // would skip the instructions every time the shortcut is used.
    const sonaro::Modifiers held = sonaro::keyboard().now();
    const bool skipInstructions = held.option() || held.shift() || held.control();

    const int choice = clampChoice(tidbits::pMP3);
    QString &location = storedLocation(choice);
    // An Audacity on the PATH is found, and remembered, while none is stored.
    if (choice == Audacity && location.isEmpty()) location = w_.findAudacity();

    // A stored location is the preferences file's: it is started only when it names a program.
    bool started = isProgram(location) && launcher().start(location);
    while (!started) {
        const sonaro::MessageSpec missing = missingMessage(choice, otherName());
        sonaro::Answer answer = sonaro::dialogs().message(&w_, missing);
        if (answer == sonaro::Answer::Alternate) {
            launcher().openPage(downloadPage(choice));
            return true;
        }
        if (answer == sonaro::Answer::Cancel) return true;
        QString title = tidbits::kSelAudacity();
        if (choice == WireTap) title.replace(QLatin1String("Audacity"), QLatin1String("WireTap"));
        if (choice == Other) title.replace(QLatin1String("Audacity"), otherName());
        const QString picked =
            locateProgram(&w_, title, FileTypes::dialogFilter(QStringLiteral("applic")), missing, &answer);
        if (answer == sonaro::Answer::Alternate) {
            launcher().openPage(downloadPage(choice));
            return true;
        }
        if (picked.isEmpty()) return true;
        location = picked;
        if (choice == Other) setOtherName(QFileInfo(picked).fileName());
        // A program that would not start is as good as missing: the message comes again.
        started = launcher().start(picked);
    }
    // The window manager brings the started program to the front.
    if (!skipInstructions) showInstructions(choice);
    return true;
}

void Recording::showInstructions(int choice) {
    sonaro::MessageSpec m;
    switch (choice) {
        case Audacity:
            m.message = tidbits::kAudacityMsg();
            m.explanation = tidbits::kAudacityExpl() + QStringLiteral("\r\r") + mainWin::kBypassExpl();
            break;
        case WireTap:
            m.message = tidbits::kWireMsg();
            m.explanation = mainWin::kBypassExpl();
            break;
        default:
            m.message = tidbits::kWireMsg().replace(QLatin1String("WireTap"), otherName());
            m.explanation = mainWin::kBypassExpl();
            break;
    }
    sonaro::dialogs().message(&w_, m);
}

bool Recording::_fileiTunes_Action() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    const QString picked = sonaro::dialogs().openFile(&w_, tidbits::kSet4iTunes(), folder,
                                                      FileTypes::dialogFilter(QStringLiteral("audyM;audyW")));
    // Only MP3 and WAV files are offered; a name typed past the filter is held to them as well.
    if (picked.isEmpty() || !FileTypes::matches(picked, QStringLiteral("audyM;audyW"))) return true;
    if (!markForITunes(picked)) {
        // Some file systems keep no such marks (memory sticks, some network folders): say so, rather
        // than let the user believe the file is matched.
        const int why = errno;
        sonaro::MessageSpec m;
        m.message =
            tidbits::text<"Recording.kNotMarked">(QStringLiteral("The file could not be matched to iTunes."));
        m.explanation = QDir::toNativeSeparators(picked) + QLatin1Char(' ') + QChar(13) +
                        QString::fromLocal8Bit(std::strerror(why));
        m.icon = 1;
        sonaro::dialogs().message(&w_, m);
    }
    return true;
}
