#include "editing/pianokeys.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTextDocument>
#include <QWidget>

#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "engine/mplayer.h"
#include "mainwindow/mainwin.h"
#include "mainwindow/playchain.h"
#include "platform/keyboardstate.h"

using sonaro::Control;
using sonaro::Rgb;

namespace {

constexpr Rgb kBlack{0x000000};
constexpr Rgb kWhite{0xFFFFFF};
constexpr Rgb kPressedLabel{0xFF2828};
constexpr Rgb kHoverLabel{0xFFF842};
constexpr Rgb kBarColour{0xFF00FF};

// Octave numbers change at A: key 0 (a C) is in octave 2, keys 9 to 20 (A to G sharp) in octave 3.
int octaveOf(int key) {
    return 2 + (key + 3) / 12;
}

// Octave 5, the song header's, is never written.
QString octaveSuffix(int key) {
    const int octave = octaveOf(key);
    return octave == 5 ? QString() : QString::number(octave);
}

// The names of the notes a screen reader says, from C (key 0) up; a black key is the white key
// below it and "sharp".
QString noteWord(int whiteKey) {
    switch (whiteKey) {
        case 0:
            return tidbits::text<"PianoKeys.kNoteC">(QStringLiteral("C"));
        case 2:
            return tidbits::text<"PianoKeys.kNoteD">(QStringLiteral("D"));
        case 4:
            return tidbits::text<"PianoKeys.kNoteE">(QStringLiteral("E"));
        case 5:
            return tidbits::text<"PianoKeys.kNoteF">(QStringLiteral("F"));
        case 7:
            return tidbits::text<"PianoKeys.kNoteG">(QStringLiteral("G"));
        case 9:
            return tidbits::text<"PianoKeys.kNoteA">(QStringLiteral("A"));
        default:
            return tidbits::text<"PianoKeys.kNoteB">(QStringLiteral("B"));
    }
}

bool zDown() {
    return sonaro::keyboard().AsyncKeyDown(sonaro::kKeyCodeZ);
}

// The few characters of the score that the rules look at, read from the document in place: a long
// score is not copied for every key.
struct AtCaret {
    int caret = 0, length = 0;
    QChar prev, next, last;  // null where there is none (before the caret at 0: nothing)
    bool atEnd() const { return caret >= length; }
};

AtCaret atCaret(const sonaro::EditField &f) {
    const QTextDocument *d = f.document();
    AtCaret a;
    a.caret = f.selStart();
    a.length = d->characterCount() - 1;  // the document's closing paragraph mark is not text
    const auto at = [&](int i) { return i >= 0 && i < a.length ? d->characterAt(i) : QChar(); };
    a.prev = at(a.caret - 1);
    a.next = at(a.caret);
    a.last = at(a.length - 1);
    return a;
}

}  // namespace

// Window managers often keep Alt+click or Super+click for moving windows, so a click with only
// Option or only Control held may never reach us. Pointing at a key or its label and pressing
// Insert is the same as a click there, with whatever modifiers are held: key presses are not taken.
class PianoKeys::KeyboardPress : public QObject {
  public:
    explicit KeyboardPress(PianoKeys &keys) : keys_(keys) { qApp->installEventFilter(this); }

    void watch(QWidget *w, int key) {
        keyOf_.insert(w, key);
        w->installEventFilter(this);
    }
    int hovered() const { return hovered_; }

  protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
        switch (e->type()) {
            case QEvent::Enter:
                if (auto it = keyOf_.constFind(watched); it != keyOf_.cend()) hovered_ = *it;
                break;
            case QEvent::Leave:
                if (auto it = keyOf_.constFind(watched); it != keyOf_.cend() && hovered_ == *it)
                    hovered_ = -1;
                break;
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                auto *k = static_cast<QKeyEvent *>(e);
                if (k->key() != Qt::Key_Insert) break;
                const bool press = e->type() == QEvent::KeyPress;
                // One press and one release per stroke: auto-repeat adds nothing.
                if (k->isAutoRepeat()) return held_ >= 0 || hovered_ >= 0;
                if (press && held_ < 0 && hovered_ >= 0) {
                    held_ = hovered_;
                    keys_.press(held_);
                    return true;
                }
                if (!press && held_ >= 0) {
                    keys_.release(std::exchange(held_, -1), false);
                    return true;
                }
                break;
            }
            default:
                break;
        }
        return false;
    }

  private:
    PianoKeys &keys_;
    QHash<QObject *, int> keyOf_;
    int hovered_ = -1;
    int held_ = -1;  // the key an Insert press started
};

std::unique_ptr<WindowFeature> PianoKeys::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new PianoKeys(w, r));
}

PianoKeys::~PianoKeys() = default;

PianoKeys::PianoKeys(mainWin &w, HandlerRegistry &r) : beep([] { QApplication::beep(); }), w_(w) {
    r.plain("can_Open", [](Control &c) {
        if (tidbits::pColor && c.index() == 33)
            static_cast<sonaro::Rectangle &>(c).setFillColor(tidbits::theAclr);
    });
    // A press on a key or its label is claimed even while a song plays, so that its release
    // comes back here and not to whatever lies beneath.
    const auto down = [this](Control &c, int, int) {
        press(c.index());
        return true;
    };
    r.down("can_MouseDown", down);
    r.down("Statics_MouseDown", down);
    r.up("can_MouseUp", [this](Control &c, int, int) { release(c.index(), false); });
    r.up("Statics_MouseUp", [this](Control &c, int, int) { release(c.index(), true); });
    r.plain("Statics_MouseEnter", [this](Control &c) {
        if (!w_.playing() && c.enabled()) w_.Statics(c.index())->setTextColor(kHoverLabel);
    });
    r.plain("Statics_MouseExit", [this](Control &c) {
        if (!w_.playing() && c.enabled()) w_.Statics(c.index())->setTextColor(kBlack);
    });
}

void PianoKeys::opened() {
    keyboardPress_ = std::make_unique<KeyboardPress>(*this);
    for (int i = 0; i < kKeys; ++i) {
        // A key and its name label play the same note, and are named by it for a screen reader.
        const QString spoken = spokenName(i);
        if (sonaro::Rectangle *k = w_.can(i)) {
            keyboardPress_->watch(k, i);
            k->setAccessibleName(spoken);
        }
        if (sonaro::StaticText *s = w_.Statics(i)) {
            keyboardPress_->watch(s, i);
            s->setAccessibleName(spoken);
        }
    }
}

QString PianoKeys::spokenName(int key) {
    const int pitch = key % 12;
    const bool sharp = pitch == 1 || pitch == 3 || pitch == 6 || pitch == 8 || pitch == 10;
    const QString octave = QString::number(octaveOf(key));
    if (!sharp) return noteWord(pitch) + octave;
    return noteWord(pitch - 1) + QLatin1Char(' ') +
           tidbits::text<"PianoKeys.kSharp">(QStringLiteral("sharp")) + QLatin1Char(' ') + octave;
}

void PianoKeys::press(int key) {
    w_.objEntered = true;
    if (!w_.playing()) setNote(key);
}

void PianoKeys::release(int key, bool onLabel) {
    // Whatever the state now, a note this key's press started ends with its release: a chord check
    // that changed its mind, or a song started in between, must not leave it sounding.
    const bool started = sounding_.erase(key) > 0;
    if (w_.playing() || blockMouseUp_) {
        if (started) w_.thePlayer().PlayNote(noteOfKey(key), 0);
        return;
    }
    checkChordInsert(false);  // collapses the selection and repaints the keys on a refusal
    if (started) w_.thePlayer().PlayNote(noteOfKey(key), 0);
    if (!onLabel) {
        w_.resetCan();
        w_.Statics(key)->setTextColor(kBlack);
        return;
    }
    w_.Statics(key)->setTextColor(kBlack);
    w_.can(key)->setFillColor(blackClr_ ? kBlack : kWhite);
    if (tidbits::pColor) w_.can(33)->setFillColor(tidbits::theAclr);
}

bool PianoKeys::checkChordInsert(bool withMessage) {
    const AtCaret a = atCaret(*w_.EditField1());
    QString message;
    if (zDown()) {
        if (a.caret == 0 || a.last == u':' || a.prev == u',' || a.prev.toLower() == u't')
            message = mainWin::kMsgChord();
    } else if (a.prev == u'*') {
        message = mainWin::kAfterAst();
    }
    if (message.isEmpty()) return false;
    if (withMessage) w_.showSheet(message, QString(), 1);
    w_.dehighlighAll();
    return true;
}

QString PianoKeys::durationPrefix() const {
    const sonaro::Modifiers now = sonaro::keyboard().now();
    if (now.command() && now.option()) return QStringLiteral("2");
    if (now.command() && now.control()) return QStringLiteral("64");
    if (now.command()) return QStringLiteral("1");
    if (now.option() && sonaro::keyboard().withEvent().control()) return QStringLiteral("32");
    if (now.option()) {
        const sonaro::PopupMenu *base = w_.popup("BasePop");
        return base && base->listIndex() == 1 ? QStringLiteral("4") : QStringLiteral("8");
    }
    if (now.control()) return QStringLiteral("16");
    return QString();
}

void PianoKeys::markChanged() {
    if (SongDocument *doc = w_.feature<SongDocument>()) doc->setTextChanged(true);
}

void PianoKeys::setNote(int code) {
    blockMouseUp_ = false;
    if (checkChordInsert(true)) {
        blockMouseUp_ = true;
        return;
    }
    w_.resetCan();
    const bool isKey = code < kPauseCode;
    if (isKey) {
        blackClr_ = w_.can(code)->fillColor() == kBlack;
        w_.setGrey(code);
        w_.Statics(code)->setTextColor(kPressedLabel);
        // A key pressed before the sound device was first opened waits for it, and sounds.
        w_.playChain().readySound();
        w_.thePlayer().PlayNote(noteOfKey(code), w_.VolSlider()->value());
        sounding_.insert(code);
    }
    if (sonaro::ModeTimer *test = w_.timer("TimerTest"); test && test->mode() != 0) return;

    sonaro::EditField *f = w_.EditField1();
    const AtCaret a = atCaret(*f);
    constexpr QChar kBar(0x2022);

    if (code != kPauseCode && !isKey) {
        if (a.prev != u',' && !a.atEnd()) {
            w_.showSheet(mainWin::kBarIns(), QString(), 1);
            return;
        }
        if (a.next == kBar || zDown()) {
            beep();
            return;
        }
        f->setSelTextColor(kBarColour);
        f->setSelText(a.prev == u',' ? QString(kBar) : QStringLiteral(",") + kBar);
        f->setSelTextColor(kBlack);
        markChanged();  // a bar marks the song changed whoever asked for it
        return;
    }

    QString note = isKey ? w_.Statics(code)->text().toUpper() : QStringLiteral("p");
    if (sonaro::keyboard().withEvent().shift()) note += QLatin1Char('.');
    if (isKey) note += octaveSuffix(code);
    note.prepend(durationPrefix());

    if (a.caret == 0) {
        // In front of the score: a separator whenever there is a score to separate from.
        if (a.length > 0) note += QLatin1Char(',');
    } else if (a.last == u':') {
        // Right after a pasted song header the first note needs no separator.
    } else if (zDown()) {
        if (a.prev != u'*')
            note.prepend(QLatin1Char('*'));
        else if (!a.atEnd())
            note += QLatin1Char('*');
    } else if (a.prev == u',' || a.prev == u't' || a.prev == u'v' || a.prev == u'i' || a.prev == kBar) {
        if (!a.atEnd()) note += QLatin1Char(',');
    } else {
        note.prepend(QLatin1Char(','));
    }
    f->setSelTextColor(kBlack);
    f->setSelText(note);
    if (w_.objEntered) markChanged();
}

int PianoKeys::hoveredKey() const {
    return keyboardPress_ ? keyboardPress_->hovered() : -1;
}
