#include "editing/tagstrip.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <functional>

#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "engine/notation.h"
#include "engine/tagkinds.h"
#include "engine/textutil.h"
#include "mainwindow/mainwin.h"
#include "platform/keyboardstate.h"

using sonaro::Control;

// What tells the three menus apart; the insertion itself is one procedure for all.
struct TagMenu {
    enum Which { Volume, Tempo, Instrument } which;
    const char *name;
    tags::Kind kind;
    // The characters after which the menu's tag may stand. A tempo tag reaches the whole token, so
    // it goes only where a token starts; the member tags may also start a chord member or follow
    // a tag of another kind.
    const char16_t *allowedBefore;
    QString (*refusal)();
    QString (*startValueHint)();
    // The icon whose enabled state follows the menu on pointer enter and exit (none for tempo).
    const char *icon;
    // What a screen reader calls the menu: what it inserts, not the row it shows.
    QString (*spokenName)();
};

namespace {

QString kVolumeTagName() {
    return tidbits::text<"TagStrip.kVolumeTag">(QStringLiteral("Insert Volume Tag"));
}
QString kTempoTagName() {
    return tidbits::text<"TagStrip.kTempoTag">(QStringLiteral("Insert Tempo Tag"));
}
QString kInstrumentTagName() {
    return tidbits::text<"TagStrip.kInstrumentTag">(QStringLiteral("Insert Instrument Tag"));
}

const TagMenu kVolume{TagMenu::Volume,      "volPop",  tags::Kind::Volume, u",*\u2022it", &mainWin::kAvoidVol,
                      &mainWin::kChangeVol, "Canvas2", &kVolumeTagName};
const TagMenu kTempo{TagMenu::Tempo,         "tempoPop", tags::Kind::Tempo, u",\u2022", &mainWin::kAvoidTempo,
                     &mainWin::kChangeTempo, nullptr,    &kTempoTagName};
const TagMenu kInstrument{TagMenu::Instrument, "instrPop",         tags::Kind::Instrument,
                          u",*\u2022vt",       &mainWin::kToAvoid, &mainWin::kToChange,
                          "Canvas9",           &kInstrumentTagName};

static_assert(text::kBar == U'\u2022', "the bar mark the menus accept is the score's bar mark");

bool zHeld() {
    return sonaro::keyboard().AsyncKeyDown(sonaro::kKeyCodeZ);
}

// A list of values from low to high, the start value marked "-value-".
void fillValues(sonaro::PopupMenu &menu, int low, int high, int start) {
    for (int v = low; v <= high; ++v)
        menu.addRow(v == start ? QLatin1Char('-') + QString::number(v) + QLatin1Char('-')
                               : QString::number(v));
}

}  // namespace

// The keyboard's way into a menu. The pointer enters a menu before every choice made with the
// mouse; from the keyboard it never does. Taking the focus does what the pointer's entering does,
// and each key pressed on the menu, or on its open list, marks the row shown just before the key
// as the row a refused choice goes back to.
class TagStrip::KeyboardEntry : public QObject {
  public:
    KeyboardEntry(TagStrip &strip, const TagMenu &m, QObject *parent)
        : QObject(parent), strip_(strip), m_(m) {}

  protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::FocusIn) {
            // A click gives the focus after the pointer has entered; the list gives it back when
            // it closes. Neither is the keyboard's arrival.
            const Qt::FocusReason why = static_cast<QFocusEvent *>(e)->reason();
            if (why != Qt::MouseFocusReason && why != Qt::PopupFocusReason) strip_.pointerEnter(m_);
        } else if (e->type() == QEvent::KeyPress) {
            strip_.keyPressed(m_);
        }
        return false;
    }

  private:
    TagStrip &strip_;
    const TagMenu &m_;
};

std::unique_ptr<WindowFeature> TagStrip::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new TagStrip(w, r));
}

TagStrip::TagStrip(mainWin &w, HandlerRegistry &r) : w_(w) {
    for (const TagMenu *m : {&kVolume, &kTempo, &kInstrument}) {
        const QByteArray n(m->name);
        r.plain((n + "_Change").constData(), [this, m](Control &) { changed(*m); });
        r.plain((n + "_MouseEnter").constData(), [this, m](Control &) { pointerEnter(*m); });
        r.plain((n + "_MouseExit").constData(), [this, m](Control &) { pointerExit(*m); });
        // A press on a menu is the user's work: what it inserts marks the song modified. The menu
        // then opens as usual.
        r.down((n + "_MouseDown").constData(), [this](Control &, int, int) {
            w_.objEntered = true;
            return false;
        });
    }
}

void TagStrip::opened() {
    // A row set from code or taken from the list raises Change when it differs from the row
    // shown; taking the row already shown raises none, and is handled here.
    for (const TagMenu *m : {&kVolume, &kTempo, &kInstrument}) {
        sonaro::PopupMenu *p = w_.popup(m->name);
        p->setAccessibleName(m->spokenName());
        auto *keys = new KeyboardEntry(*this, *m, p);
        p->installEventFilter(keys);
        p->onListShown([this, m, p, keys] {
            changesAtOpen_[m->which] = changes_;
            // The list is made when it first opens; installing the same filter again keeps one.
            p->view()->installEventFilter(keys);
        });
        QObject::connect(p, &QComboBox::activated, p, [this, m](int) { chosen(*m); });
    }
}

void TagStrip::chosen(const TagMenu &m) {
    if (changes_ == changesAtOpen_[m.which]) changed(m);
}

// ---- the instrument list ----

QStringList TagStrip::instrumentNames() {
    const qsizetype programs = QString::fromLatin1(tidbits::kInstrPrograms).count(QLatin1Char(',')) + 1;
    QStringList names = tidbits::instrList().split(QLatin1Char(','));
    if (names.size() == programs) return names;
    return tidbits::instrListEnglish().split(QLatin1Char(','));
}

void TagStrip::addDrumKit(sonaro::PopupMenu &menu) {
    menu.addSeparator();
    for (int n = 1; n <= notation::kDrumKitCount; ++n)
        menu.addRow(mainWin::kDrumKit() + QString::number(n), QVariant(notation::kFirstDrumKit + n - 1));
}

void TagStrip::fillInstruments(sonaro::PopupMenu &menu, int marked) {
    const QStringList names = instrumentNames();
    const QStringList programs = QString::fromLatin1(tidbits::kInstrPrograms).split(QLatin1Char(','));
    for (qsizetype i = 0; i < programs.size() && i < names.size(); ++i)
        menu.addRow(i == marked ? QLatin1Char('-') + names[i] + QLatin1Char('-') : names[i], programs[i]);
    addDrumKit(menu);
}

// ---- rebuilding the lists ----

void TagStrip::setVolPop() {
    volDefaultModify = true;
    sonaro::PopupMenu &p = *w_.popup("volPop");
    p.deleteAllRows();
    fillValues(p, 10, 127, w_.VolSlider()->value());
}

void TagStrip::setTempoPop() {
    tempoDefaultModify = true;
    sonaro::PopupMenu &p = *w_.popup("tempoPop");
    p.deleteAllRows();
    fillValues(p, 30, 190, w_.tempoSlider()->value());
}

void TagStrip::setInstrPop() {
    instrDefaultModify = true;
    sonaro::PopupMenu &p = *w_.popup("instrPop");
    p.deleteAllRows();
    fillInstruments(p, w_.popup("instrumPop")->listIndex());
}

// ---- the menus' events ----

bool &TagStrip::suppressed(const TagMenu &m) {
    switch (m.which) {
        case TagMenu::Volume:
            return volDefaultModify;
        case TagMenu::Tempo:
            return tempoDefaultModify;
        case TagMenu::Instrument:
            break;
    }
    return instrDefaultModify;
}

int &TagStrip::previous(const TagMenu &m) {
    switch (m.which) {
        case TagMenu::Volume:
            return previousVol;
        case TagMenu::Tempo:
            return previousTempo;
        case TagMenu::Instrument:
            break;
    }
    return prevInstr;
}

void TagStrip::pointerEnter(const TagMenu &m) {
    suppressed(m) = false;
    previous(m) = w_.popup(m.name)->listIndex();
    if (m.which == TagMenu::Tempo) {
        // Z down means a chord is being built, and no tempo tag goes inside a chord.
        if (zHeld()) w_.popup(m.name)->setEnabled(false);
        return;
    }
    pointerExit(m);
}

void TagStrip::keyPressed(const TagMenu &m) {
    // A key is the user's own act on the menu, never a value set by the program.
    suppressed(m) = false;
    previous(m) = w_.popup(m.name)->listIndex();
}

void TagStrip::pointerExit(const TagMenu &m) {
    const QString score = w_.EditField1()->text();
    sonaro::PopupMenu *p = w_.popup(m.name);
    if (m.which == TagMenu::Tempo) {
        p->setEnabled(score.contains(QLatin1Char(',')));
        return;
    }
    p->setEnabled(score.contains(QLatin1Char(',')) || score.contains(QLatin1Char('*')));
    w_.canvas(m.icon)->setEnabled(p->enabled());
}

void TagStrip::putBack(const TagMenu &m) {
    restoring_ = true;
    w_.popup(m.name)->setListIndex(previous(m));
    restoring_ = false;
}

void TagStrip::changed(const TagMenu &m) {
    ++changes_;
    sonaro::PopupMenu &p = *w_.popup(m.name);
    const int row = p.listIndex();
    // A list being emptied has no row; putting a menu back is not a choice.
    if (row < 0 || restoring_) return;
    if (w_.playing() || suppressed(m) || w_.targetBtn(1)->value()) return;

    sonaro::EditField &field = *w_.EditField1();
    const int length = field.selLength();
    const int start = field.selStart();
    const QString score = field.text();
    const bool fits = start > 0 && start <= score.size() &&
                      QStringView(m.allowedBefore).contains(score.at(start - 1), Qt::CaseInsensitive);
    if (!fits) {
        putBack(m);
        QString message = m.refusal();
        if (start == 0) message += QStringLiteral("\r\r") + m.startValueHint();
        w_.showSheet(message, QString(), 1);
        return;
    }
    if (m.which == TagMenu::Tempo && zHeld()) {
        putBack(m);
        QApplication::beep();
        return;
    }

    const QChar letter(static_cast<char16_t>(tags::kind(m.kind).letter));
    QString tag;
    if (m.which == TagMenu::Instrument) {
        const QVariant code = p.rowTag(row);
        if (!code.isValid()) return;  // the separator
        tag = letter + code.toString() + letter;
    } else {
        const QString chosen = p.list(row);
        int diff = 0;
        if (!chosen.contains(QLatin1Char('-'))) {
            const int startValue = (m.which == TagMenu::Volume ? w_.VolSlider() : w_.tempoSlider())->value();
            diff = chosen.toInt() - startValue;
        }
        tag = letter + (diff < 0 ? QLatin1Char('-') : QLatin1Char('+')) + QString::number(std::abs(diff)) +
              letter;
    }

    // Whatever was selected before the choice is replaced by the tag.
    w_.dehighlighAll();
    field.setSelLength(length);
    field.setSelTextColor(sonaro::Rgb{tags::kind(m.kind).rgb});
    field.setSelText(tag);
    field.setSelTextColor(sonaro::Rgb{0x000000});

    if (w_.objEntered) {
        if (auto *doc = w_.feature<SongDocument>())
            doc->setTextChanged(!field.text().isEmpty() || doc->textChanged());
    }
}
