#include "editing/keyfilter.h"

#include <QMetaObject>
#include <QTextDocument>

#include "app/menubar1.h"
#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "editing/toolbuttons.h"
#include "mainwindow/mainwin.h"
#include "mainwindow/playcontrols.h"
#include "platform/keyboardstate.h"

namespace scorekeys {

namespace {

const QChar kBar(0x2022);  // the bar mark "•"

// Letters are compared in lower case: each list matches both cases.
const QString &upperCased() {
    static const QString s = QStringLiteral("abcdefgh");
    return s;
}
const QString &lowerCased() {
    static const QString s = QStringLiteral("i#*ptv1234567890,.+-");
    return s;
}
const QString &ringRefused() {
    static const QString s = QStringLiteral("it*vz1234567890+-/") + kBar;
    return s;
}

bool isArrow(QChar c) {
    return c.unicode() >= 28 && c.unicode() <= 31;
}
bool isDelete(QChar c) {
    return c.unicode() == 8 || c.unicode() == 127;
}

// The character's own rule, refusals of the mode aside.
TypedKey rule(QChar c) {
    const QChar lc = c.toLower();
    if (lc == QLatin1Char('z')) return {Typed::Chords, {}};
    if (upperCased().contains(lc)) return {Typed::Write, QString(lc.toUpper())};
    if (c == QLatin1Char('/')) return {Typed::Write, QString(kBar)};
    if (lowerCased().contains(lc)) return {Typed::Write, QString(lc)};
    if (isDelete(c)) return {Typed::Delete, {}};
    if (isArrow(c) || c == kBar) return {Typed::Pass, {}};
    return {Typed::Refused, {}};
}

}  // namespace

TypedKey classify(const QString &key, bool ringTone) {
    if (key.size() != 1) return {Typed::Refused, {}};
    const QChar c = key.front();
    if (ringTone && ringRefused().contains(c.toLower())) return {Typed::RingRefused, {}};
    return rule(c);
}

Inserted filterInserted(const QString &text, bool ringTone) {
    Inserted out;
    out.text.reserve(text.size());
    for (const QChar c : text) {
        if (ringTone && ringRefused().contains(c.toLower())) return {QString(), true};
        const TypedKey t = rule(c);
        if (t.what == Typed::Write)
            out.text += t.text;
        else if (c == kBar)
            out.text += c;
        // Anything else is what typing swallows or an action key's letter: left out.
    }
    return out;
}

bool titleRefuses(QChar c) {
    return c.isSpace() || c == QLatin1Char(':');
}

QString filterTitle(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!titleRefuses(c)) out += c;
    return out;
}

}  // namespace scorekeys

using scorekeys::Typed;

namespace {
bool isKey(const QString &key, char letter) {
    return key.size() == 1 && key.front().toLower() == QLatin1Char(letter);
}
const QString kSpace = QStringLiteral(" ");
}  // namespace

bool KeyFilter::commandHeld() const {
    const sonaro::KeyboardState &k = sonaro::keyboard();
    return k.withEvent().command() || k.now().command();
}

bool KeyFilter::ringTone() const {
    return w_.targetBtn(1)->value();
}

void KeyFilter::testMode() {
    if (auto *tools = w_.feature<ToolButtons>()) tools->holdTest();
}

void KeyFilter::chordMode() {
    if (auto *tools = w_.feature<ToolButtons>()) tools->holdChords();
}

void KeyFilter::markChanged() {
    if (auto *doc = w_.feature<SongDocument>()) doc->setTextChanged(true);
}

bool KeyFilter::scoreKeyDown(const QString &key) {
    const bool command = commandHeld();
    if (!command && isKey(key, 'x') && !w_.playing()) {
        testMode();
        return true;
    }
    if (w_.playing() && !w_.debugBox()->value()) return true;
    sonaro::EditField *field = w_.EditField1();
    if (key == kSpace) {
        // Stop a debugger run, or play from the caret; the space itself is never written.
        if (!field->document()->isEmpty())
            if (auto *play = w_.feature<PlayControls>()) play->spaceBar();
        return true;
    }
    if (w_.playing() || command) return true;
    const scorekeys::TypedKey t = scorekeys::classify(key, ringTone());
    switch (t.what) {
        case Typed::RingRefused:
            w_.ringMsg();
            return true;
        case Typed::Chords:
            chordMode();
            return true;
        case Typed::Write:
            field->setSelText(t.text);
            markChanged();
            return true;
        case Typed::Delete:
            // Even where there is nothing to delete: the key was meant as an edit.
            markChanged();
            return false;
        case Typed::Pass:
            // The field's own edit ("•" typed as it is) reaches the user-edit mark by itself.
            return false;
        case Typed::Refused:
            break;
    }
    return true;
}

bool KeyFilter::windowKeyDown(const QString &key) {
    // The Help key, or Command and "/", opens the help: an application command, not the window's.
    const bool command = commandHeld();
    if (sonaro::keyboard().AsyncKeyDown(sonaro::kKeyCodeHelp) || (command && key == QLatin1String("/"))) {
        if (MenuTarget *app = applicationMenuTarget()) app->runMenuHandler(QStringLiteral("_helpHelp_Action"), -1);
        return true;
    }
    if (!command && isKey(key, 'x') && !w_.playing()) {
        testMode();
        return true;
    }
    if (w_.EditField1()->document()->isEmpty()) return true;
    if (w_.playing() && !w_.debugBox()->value()) return true;
    if (key == kSpace) {
        if (w_.PlayBtn()->icon() == tidbits::btnStop) {
            if (auto *play = w_.feature<PlayControls>()) play->spaceBar();  // stops the debugger run
            return true;
        }
        if (!w_.playing()) {
            if (w_.EditField1()->selLength() > 0) return true;
            if (w_.checkStart()) w_.doPlay();
        }
    }
    if (w_.playing() || command) return true;
    if (isKey(key, 'z')) {
        if (ringTone())
            w_.ringMsg();
        else
            chordMode();
        return true;
    }
    return false;
}

QString KeyFilter::filterScoreInsert(const QString &text) {
    const scorekeys::Inserted in = scorekeys::filterInserted(text, ringTone());
    // Told once the paste or drop is over: the sheet waits for the user, and a drop is no place
    // to wait in.
    if (in.ringRefused)
        QMetaObject::invokeMethod(
            &w_, [w = &w_] { w->ringMsg(); }, Qt::QueuedConnection);
    return in.text;
}
