#include "shell/helppage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <optional>

#include "app/tidbits.h"
#include "platform/dialogs.h"
#include "shell/aboutbox.h"
#include "shell/appcommands.h"
#include "shell/updatecheck.h"

namespace {

// The page as written by default. Lines are joined with LF here and end in CR in the file.
const char *const kPage =
    R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.1//EN" "http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd">
<html xmlns="http://www.w3.org/1999/xhtml">
<head>
<title>Sonaro Help</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8" />
<style type="text/css">
	html,body {font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 12px; color: #006600; background: #cccc66; text-align: justify; margin: 10px; line-height: 16px;}
	.main-title {font-family: Times, "Times NewRoman", sans-serif; font-size: 32px; color: #cc0033; background: transparent; font-style: italic; font-weight: bold; text-align: center;}
	.subTitle {font-size: 14px; font-weight: bold; color: #cc0033; background: transparent;}
	.head_red {font-size: 12px; font-weight: bold; color: #cc0033; background: transparent;}
	.back_to_index {font-size: 10px; color: #0000cc; background: transparent;}
	.center {text-align: center;}
	.indented {text-indent: 21px;}
	.italic {font-style: italic;}
	.bold {font-weight: bold;}
	ul.ulTopZero {margin: 0px;}
	a,a.link,a.visited {background: transparent; color: #3300ff; text-decoration: none;}
	a:hover {text-decoration: underline;}
	a.a:hover {text-decoration: none;}
	img.img {vertical-align: bottom;}
</style>
</head>
<body>
<div class="main-title">Sonaro&nbsp;&nbsp;Help</div>
<div class="subTitle"><br /><br /><a id="index"></a>Table of contents</div>
<ul class="ulTopZero">
<li><a href="#What">What is Sonaro?</a></li>
<li><a href="#Creating">Creating Tones</a></li>
<li><a href="#Loading">Loading ringtones onto cellphones</a></li>
<li><a href="#Archive">Archive</a></li>
<li><a href="#Showing">Showing/Hiding Literal Notes</a></li>
</ul>
<p><br /><a class="head_red a" id="What">What is Sonaro?</a><br />
<b>Sonaro</b> lets you write and play tunes, from ring tones to short songs, by clicking the keys of its piano or the names of the notes, or by typing the notes in the score.<br />
Your songs can be saved as song documents (<b>File &gt; Save</b>), or as audio files that you can add to iTunes and to your music player.<br />
New to <b>Sonaro</b>? The tutorials in the <b>Help</b> menu show you, step by step and with examples that play, how a song is written.</p>
<p><a class="back_to_index" href="#index">[Table of contents]</a></p>
<p><a class="head_red a" id="Creating">Creating Tones</a><br />
Choose the <b>Music</b> button to write songs with chords, bars, pauses and changes of volume, tempo and instrument; choose the <b>RTTTL Ringtones</b> button to write ring tones for cellphones, which understand plain notes only.<br />
Sample songs and ring tones are under <b>Archive &gt; VelbiSoftware</b>: open them, listen to them and see how they are written.<br />
A ring tone should be short: most phones take a few dozen notes at most.<br />
&nbsp;&nbsp;&nbsp;&nbsp;In ring-tone mode, keep the notes between the marks of the blue range bracket over the keyboard: phones play no lower and no higher.<br />
&nbsp;&nbsp;&nbsp;&nbsp;In ring-tone mode the tempo is brought to the nearest value that ring tones allow.<br />
The instrument you choose serves the playback inside <b>Sonaro</b> only: a phone plays ring tones with its own sound.</p>
<p><a class="back_to_index" href="#index">[Table of contents]</a></p>
<p><a class="head_red a" id="Loading">Loading ringtones onto cellphones</a><br />
Save your ring tone as a <b>text file</b>. Older phones take it as it is: send it to the phone by SMS, or convert it with one of the converters you find on the Web.<br />
Newer phones play audio files: make one with <b>Create MP3/AIFF audio-file</b> of the <b>File</b> menu.<br />
iPhone users convert that file in iTunes and give it the extension ‘M4R’.<br />
The ring-tone format itself is described on the page <a href="https://en.wikipedia.org/wiki/Ring_Tone_Text_Transfer_Language">Telecom-Ringtone</a>.</p>
<p><a class="back_to_index" href="#index">[Table of contents]</a></p>
<p><a class="head_red a" id="Archive">Archive</a><br />
Keep your favourite songs in the <b>Archive</b> folder (‘Sonaro Archive’): they appear in the <b>Archive</b> menu, ready to be opened, and the menu’s <b>Archive Manager</b> lists them and removes what you no longer want. Its <b>Open Archive</b> button opens the Archive folder in your file manager: that is where you add songs and folders, and rename them.</p>
<p><a class="back_to_index" href="#index">[Table of contents]</a></p>
<p><a class="head_red a" id="Showing">Showing/Hiding Literal Notes</a><br />
The <b>Preferences</b> have an option that shows the names of the notes beside the keyboard.<br />
Note names never use flats: cellphones do not understand the flat sign, so a B flat is written as an A sharp (A#).</p>
<p><a class="back_to_index" href="#index">[Table of contents]</a></p>
</body>
</html>)";

// The file as written: a file made later under the same name may get the same inode again, but
// not the same change time as well.
struct Written {
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};
};
std::optional<Written> &written() {
    static std::optional<Written> w;
    return w;
}

QByteArray native(const QString &path) {
    return QFile::encodeName(path);
}

// The folder, made when missing. An item of that name that is not a real folder of this user's,
// closed to everyone else, is not used: it may have been put there by someone else.
bool privateFolder(const QString &path) {
    const QByteArray p = native(path);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    if ((st.st_mode & 077) != 0 && ::chmod(p.constData(), 0700) != 0) return false;
    return true;
}

// The page goes into a file of its own first and then takes the page's name: a planted file or
// link of that name is replaced, never written through, and a page is never seen half written.
bool writePage(const QString &folder, const QString &target) {
    const QByteArray page = App::kHelpTxt().toUtf8();
    QByteArray pattern = native(folder + QStringLiteral("/.help-XXXXXX"));
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return false;
    qsizetype done = 0;
    while (done < page.size()) {
        const ssize_t n = ::write(fd, page.constData() + done, static_cast<size_t>(page.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    struct stat st {};
    const bool ok = done == page.size() && ::fchmod(fd, 0600) == 0 && ::fstat(fd, &st) == 0;
    if (::close(fd) != 0 || !ok || ::rename(pattern.constData(), native(target).constData()) != 0) {
        ::unlink(pattern.constData());
        return false;
    }
    struct stat now {};
    if (::lstat(native(target).constData(), &now) != 0 || now.st_ino != st.st_ino) return false;
    written() = Written{target, now.st_dev, now.st_ino, now.st_ctim};
    return true;
}

// Whether the page this run wrote is still the file at its name.
bool stillWritten() {
    const auto &w = written();
    if (!w) return false;
    struct stat st {};
    return ::lstat(native(w->path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == w->device &&
           st.st_ino == w->inode && st.st_ctim.tv_sec == w->changed.tv_sec &&
           st.st_ctim.tv_nsec == w->changed.tv_nsec;
}

}  // namespace

namespace App {

QString kHelpTxt() {
    return tidbits::text<"App.kHelpTxt">(QString::fromUtf8(kPage).replace(QLatin1Char('\n'), QChar(13)));
}

namespace {
// A help request that comes to nothing says so, rather than leaving the user waiting for a browser.
bool notShown(const QString &why) {
    sonaro::MessageSpec m;
    m.message = tidbits::text<"App.kHelpNotShown">(QStringLiteral("The help page could not be shown."));
    m.explanation = why;
    m.icon = 1;
    sonaro::dialogs().message(QApplication::activeWindow(), m);
    return false;
}
}  // namespace

bool showHelp() {
    const QString file = HelpPage::filePath();
    if (!stillWritten() || written()->path != file) {
        if (!privateFolder(HelpPage::folderPath()) || !writePage(HelpPage::folderPath(), file))
            return notShown(tidbits::text<"App.kHelpNotWritten">(
                                QStringLiteral("Sonaro could not write it into its own folder:")) +
                            QLatin1Char(' ') + HelpPage::folderPath());
    }
    // What the browser makes of the page is its own affair; that there is one is ours.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        return notShown(
            tidbits::text<"App.kHelpNoBrowser">(QStringLiteral("No web browser is set up to open it:")) +
            QLatin1Char(' ') + file);
    return true;
}

}  // namespace App

namespace HelpPage {

QString folderPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return runtime + QStringLiteral("/containerSonaro");
    // The shared temporary folder: a name of this user's, checked before it is used.
    return QDir::tempPath() + QStringLiteral("/containerSonaro-") + QString::number(::getuid());
}

QString filePath() {
    // A translated title could hold a "/": it names one file, not a path.
    QString name = tidbits::kZohelp() + QStringLiteral(".html");
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return folderPath() + QLatin1Char('/') + name;
}

void removeWritten() {
    if (stillWritten()) {
        ::unlink(native(written()->path).constData());
        // Only when it is empty: what others put there stays.
        ::rmdir(native(QFileInfo(written()->path).absolutePath()).constData());
    }
    written().reset();
}

void forget() {
    written().reset();
}

}  // namespace HelpPage

void registerHelpCommands(AppCommands &commands) {
    commands.add(QStringLiteral("_helpHelp_Action"), [](int) {
        App::showHelp();
        return false;
    });
    commands.add(QStringLiteral("_appleM_Action"), [](int) {
        aboutDialog::showAbout();
        return false;
    });
    commands.add(QStringLiteral("_appleUpdate_Action"), [](int) {
        updateWin::check();
        return false;
    });
    // The page goes with the program; the folder too when nothing else is in it.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { HelpPage::removeWritten(); });
}
