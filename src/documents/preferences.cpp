#include "documents/preferences.h"

#include <QCloseEvent>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "app/tidbits.h"
#include "documents/prefwin.h"
#include "documents/songdocument.h"
#include "engine/mplayer.h"
#include "mainwindow/mainwin.h"

namespace prefsfile {

namespace {

// Sizes of the Size menu: the score field's text size is held between them.
constexpr int kSmallestSize = 9, kLargestSize = 18, kUsualSize = 12;
constexpr int kMinHeight = 482, kMaxHeight = 32000;
constexpr sonaro::Rgb kUsualAclr{0xE2F3FF};

class Writer {
  public:
    void i16(int v) {
        const auto x = static_cast<std::uint16_t>(std::clamp(v, -32768, 32767));
        bytes_.append(char(x >> 8)).append(char(x & 0xFF));
    }
    void i32(qint64 v) {
        const auto x = static_cast<std::uint32_t>(std::clamp<qint64>(v, INT32_MIN, INT32_MAX));
        for (int shift = 24; shift >= 0; shift -= 8) bytes_.append(char((x >> shift) & 0xFF));
    }
    void i8(int v) { bytes_.append(char(static_cast<std::int8_t>(std::clamp(v, -128, 127)))); }
    void boolean(bool b) { bytes_.append(char(b ? 1 : 0)); }
    // A text whose count field cannot hold its length keeps only what the count can say.
    void text16(const QByteArray &t) {
        const int n = int(std::min<qsizetype>(t.size(), 32767));
        i16(n);
        bytes_.append(t.left(n));
    }
    void text32(const QByteArray &t) {
        i32(t.size());
        bytes_.append(t);
    }
    QByteArray bytes() const { return bytes_; }

  private:
    QByteArray bytes_;
};

// Reads in sequence; once a read has come up short every later read fails too, so the caller
// checks once, at the end.
class Reader {
  public:
    explicit Reader(const QByteArray &b) : bytes_(b) {}
    bool ok() const { return ok_; }
    int i16() {
        const QByteArray b = take(2);
        return ok_ ? int(static_cast<std::int16_t>(std::uint16_t(byte(b, 0) << 8 | byte(b, 1)))) : 0;
    }
    qint64 i32() {
        const QByteArray b = take(4);
        if (!ok_) return 0;
        const std::uint32_t x = std::uint32_t(byte(b, 0)) << 24 | std::uint32_t(byte(b, 1)) << 16 |
                                std::uint32_t(byte(b, 2)) << 8 | std::uint32_t(byte(b, 3));
        return static_cast<std::int32_t>(x);
    }
    int i8() {
        const QByteArray b = take(1);
        return ok_ ? int(static_cast<std::int8_t>(b[0])) : 0;
    }
    bool boolean() {
        const QByteArray b = take(1);
        return ok_ && b[0] != 0;
    }
    // A count below zero or past the end of the file is a broken file, not a long read.
    QByteArray text(qint64 count) {
        if (count < 0) ok_ = false;
        return take(count);
    }

  private:
    static unsigned byte(const QByteArray &b, int i) { return static_cast<unsigned char>(b[i]); }
    QByteArray take(qint64 n) {
        if (!ok_ || n < 0 || n > bytes_.size() - pos_) {
            ok_ = false;
            return {};
        }
        const QByteArray part = bytes_.mid(pos_, n);
        pos_ += n;
        return part;
    }
    const QByteArray &bytes_;
    qint64 pos_ = 0;
    bool ok_ = true;
};

}  // namespace

QByteArray encode(const PrefValues &v) {
    Writer w;
    w.i16(v.top);
    w.i16(v.left);
    w.i16(v.height);
    w.text16(v.colour);
    w.i16(v.volume);
    w.i16(v.tempo);
    w.i16(v.instrument);
    for (bool b : {v.startup, v.literal, v.helper, v.uncheck, v.play, v.header, v.prompt, v.color})
        w.boolean(b);
    w.i16(v.sizeInUse);
    w.boolean(v.saveAsText);
    w.i16(v.mp3);
    w.text32(v.helperAudacity);
    w.text32(v.helperWire);
    w.text32(v.helperOther);
    w.boolean(v.insert);
    w.boolean(v.forceHighlight);
    w.i8(v.debugMenu);
    return w.bytes();
}

std::optional<PrefValues> decode(const QByteArray &bytes) {
    Reader r(bytes);
    PrefValues v;
    v.top = r.i16();
    v.left = r.i16();
    v.height = r.i16();
    v.colour = r.text(r.i16());
    v.volume = r.i16();
    v.tempo = r.i16();
    v.instrument = r.i16();
    for (bool *b : {&v.startup, &v.literal, &v.helper, &v.uncheck, &v.play, &v.header, &v.prompt, &v.color})
        *b = r.boolean();
    v.sizeInUse = r.i16();
    v.saveAsText = r.boolean();
    v.mp3 = r.i16();
    v.helperAudacity = r.text(r.i32());
    v.helperWire = r.text(r.i32());
    v.helperOther = r.text(r.i32());
    v.insert = r.boolean();
    v.forceHighlight = r.boolean();
    v.debugMenu = r.i8();
    if (!r.ok()) return std::nullopt;
    return v;
}

QString prefsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Sonaro Prefs");
}

QString prefsPath() {
    return prefsFolder() + QStringLiteral("/Sonaro Preferences21");
}

QString archiveFolder() {
    return prefsFolder() + QStringLiteral("/Sonaro Archive");
}

bool makeFolders() {
    return QDir().mkpath(prefsFolder()) && QDir().mkpath(archiveFolder());
}

}  // namespace prefsfile

using namespace prefsfile;

namespace {

// The file's bytes, or none when there is no file, it cannot be read or it is too large to be one.
std::optional<QByteArray> readFileBytes(const QString &path) {
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.read(kMaxFileSize + 1);
    if (bytes.size() > kMaxFileSize) return std::nullopt;
    return bytes;
}

int contentHeight(const mainWin &w) {
    // Until the window is first shown, Qt may hold its layout back: the window's own height less
    // the menu bar is what the content gets.
    const QWidget *bar = w.menuWidget();
    const int barH = bar && !bar->isHidden() ? bar->sizeHint().height() : 0;
    return w.isVisible() ? w.contentSize().height() : w.height() - barH;
}

void setContentHeight(mainWin &w, int h) {
    w.resize(w.width(), w.height() - contentHeight(w) + h);
}

// A colour in the file's text form and back; text that names no colour gives the usual one.
QByteArray colourText(sonaro::Rgb c) {
    return c.toQColor().name().toLatin1();
}
sonaro::Rgb colourOf(const QByteArray &text) {
    const QColor c = QColor::fromString(QLatin1String(text));
    return c.isValid() ? sonaro::Rgb::from(c) : kUsualAclr;
}

// Writes the preferences before the window's own close handling (and any question) runs.
class CloseRequestWriter : public QObject {
  public:
    CloseRequestWriter(mainWin &w) : QObject(&w), w_(w) {}
    bool eventFilter(QObject *watched, QEvent *e) override {
        if (watched == &w_ && e->type() == QEvent::Close)
            if (auto *p = w_.feature<Preferences>()) p->writePref();
        return false;
    }

  private:
    mainWin &w_;
};

}  // namespace

std::unique_ptr<WindowFeature> Preferences::make(mainWin &w, HandlerRegistry &r) {
    // Edit > Preferences: the window's one instance, made when none is open.
    r.menu("_editPrefs_Action", [&w](int) {
        prefWin::open(w);
        return true;
    });
    return std::unique_ptr<WindowFeature>(new Preferences(w));
}

void Preferences::showNoteNames(mainWin &w, bool show) {
    sonaro::Canvas *ring = w.canvas("ringCanvas");
    ring->setTop(show ? 52 : 54);
    ring->setHeight(show ? 16 : 24);
    for (int i = 0; i <= 60; ++i) w.Statics(i)->setVisible(show);
}

PrefValues Preferences::defaults() const {
    PrefValues v;
    // Centred on the main screen, as the window is laid out.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    v.left = area.left() + (area.width() - w_.frameGeometry().width()) / 2;
    v.top = area.top() + (area.height() - w_.frameGeometry().height()) / 2;
    v.height = kMinHeight;
    v.colour = colourText(kUsualAclr);
    return v;
}

PrefValues Preferences::current() const {
    PrefValues v;
    v.top = w_.pos().y();
    v.left = w_.pos().x();
    v.height = contentHeight(w_);
    v.colour = colourText(tidbits::theAclr);
    v.volume = w_.VolSlider()->value();
    v.tempo = w_.tempoSlider()->value();
    v.instrument = w_.popup("instrumPop")->listIndex();
    v.startup = tidbits::pStartup;
    v.literal = tidbits::theLiteral;
    v.helper = w_.helperBox()->value();
    v.uncheck = tidbits::pUncheck;
    v.play = tidbits::pPlay;
    v.header = tidbits::pHeader;
    v.prompt = tidbits::pPrompt;
    v.color = tidbits::pColor;
    v.sizeInUse = w_.sizeInUse;
    if (const auto *doc = w_.feature<SongDocument>()) v.saveAsText = doc->saveAsText;
    v.mp3 = tidbits::pMP3;
    v.helperAudacity = QFile::encodeName(tidbits::pHelperAudacity);
    v.helperWire = QFile::encodeName(tidbits::pHelperWire);
    v.helperOther = QFile::encodeName(tidbits::pHelperOther);
    v.insert = tidbits::pInsert;
    v.forceHighlight = tidbits::pForceHighligh;
    // The debugger speed the user chose in this run, not the one read at start-up.
    v.debugMenu = w_.DebugMenu()->menuValue();
    return v;
}

void Preferences::apply(const PrefValues &v) {
    // Place as stored, even off every screen (a screen may come back); height within the window's
    // limits.
    w_.move(v.left, v.top);
    setContentHeight(w_, std::clamp(v.height, kMinHeight, kMaxHeight));
    tidbits::theAclr = colourOf(v.colour);
    // Each control's change handler runs as for a user's change.
    sonaro::Slider *vol = w_.VolSlider();
    vol->setValue(std::clamp(v.volume, vol->minimum(), vol->maximum()));
    sonaro::Slider *tempo = w_.tempoSlider();
    tempo->setValue(std::clamp(v.tempo, tempo->minimum(), tempo->maximum()));
    sonaro::PopupMenu *instr = w_.popup("instrumPop");
    // A row that does not exist, or a separator, names no instrument: the first one stands.
    const bool instrumentRow =
        v.instrument >= 0 && v.instrument < instr->listCount() && instr->rowTag(v.instrument).toInt() > 0;
    instr->setListIndex(instrumentRow ? v.instrument : 0);
    tidbits::pStartup = v.startup;
    tidbits::theLiteral = v.literal;
    w_.helperBox()->setValue(v.helper);
    tidbits::pUncheck = v.uncheck;
    tidbits::pPlay = v.play;
    tidbits::pHeader = v.header;
    tidbits::pPrompt = v.prompt;
    tidbits::pColor = v.color;
    // Too small to read gives the usual size; past the Size menu's largest, its largest.
    w_.sizeInUse = v.sizeInUse < kSmallestSize ? kUsualSize : std::min(v.sizeInUse, kLargestSize);
    if (auto *doc = w_.feature<SongDocument>()) doc->saveAsText = v.saveAsText;
    tidbits::pMP3 = std::clamp(v.mp3, 0, 2);
    tidbits::pHelperAudacity = QFile::decodeName(v.helperAudacity);
    tidbits::pHelperWire = QFile::decodeName(v.helperWire);
    tidbits::pHelperOther = QFile::decodeName(v.helperOther);
    tidbits::pInsert = v.insert;
    tidbits::pForceHighligh = v.forceHighlight;
    tidbits::pDebugMenu = std::clamp(v.debugMenu, 0, std::max(0, w_.DebugMenu()->listCount() - 1));

    // The player starts from the start values, whose figure the tempo label shows.
    w_.thePlayer().velocity = vol->value();
    w_.thePlayer().tempo = tempo->value();
    w_.Label(1)->setText(QString::number(tempo->value()));

    // The base note back to a crotchet: its change brings the duration labels and the table (which
    // follows the helper box) in line, even when the row was already chosen.
    w_.objEntered = true;
    sonaro::PopupMenu *base = w_.popup("BasePop");
    if (base->listIndex() == 0)
        base->raise(QStringLiteral("Change"));
    else
        base->setListIndex(0);
    w_.objEntered = false;

    if (!tidbits::pHelperOther.isEmpty()) {
        const QFileInfo other(tidbits::pHelperOther);
        if (other.isFile()) mTempOther = other.fileName();
    }

    showNoteNames(w_, tidbits::theLiteral);
    if (tidbits::pColor) w_.can(33)->setFillColor(tidbits::theAclr);
    w_.setHeadersVis(tidbits::pHeader);
}

void Preferences::readPref() {
    makeFolders();
    const std::optional<QByteArray> bytes = readFileBytes(prefsPath());
    const std::optional<PrefValues> stored = bytes ? decode(*bytes) : std::nullopt;
    apply(stored ? *stored : defaults());
    // A missing or broken file is replaced at once by one that holds what is now in use.
    if (!stored) writePref();
    // A new document in the start mode and with the debugger speed just read.
    if (auto *doc = w_.feature<SongDocument>()) doc->openNew();
}

bool Preferences::writePref() {
    // Written beside the old file and renamed over it only when complete. Unbuffered, so that a
    // write that comes up short (a full disk) is seen here: a buffered one would fail only at the
    // commit, which then still puts the short file in place.
    QSaveFile f(prefsPath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    const QByteArray bytes = encode(current());
    if (f.write(bytes) != bytes.size() || f.error() != QFileDevice::NoError) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

void Preferences::writeAtEveryCloseRequest(mainWin &w) {
    w.installEventFilter(new CloseRequestWriter(w));
}
