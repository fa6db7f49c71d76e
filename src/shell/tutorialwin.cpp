#include "shell/tutorialwin.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>
#include <algorithm>
#include <cstring>

#include "app/menucommands.h"
#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "mainwindow/mainwin.h"
#include "mainwindow/playchain.h"

using shell::tutorialWin;
using sonaro::ControlSpec;
using sonaro::controlSpec;
using sonaro::RecordWriter;
using sonaro::withFont;

namespace {

QPointer<tutorialWin> &open() {
    static QPointer<tutorialWin> w;
    return w;
}

const QChar kCR(13);

// The topics with an example, and the example songs in their order.
constexpr int kExampleRows[] = {2, 3, 4, 6, 7, 8, 9};
const char *const kExamples[] = {
    "Tutor1:d=4,o=5,b=90:C4,8D4,8E4,F4,16G4,16A,16B,16A,2G4",
    "Tutor2:d=4,o=5,b=90:v=90,i=20,C3,E3,G3,C4,•E4,G4,C,8G4,8E4,•C4,D4,C4,p",
    "Tutor3:d=4,o=5,b=90:v=70,i=1,C3,v+57vE3,G3,v-24vC4,•t+43tE4,G4,C,i49i8G4,8E4,•t+0tv+0vi1iC4,D4,C4,p",
    "Tutor4:d=4,o=5,b=90:v=90,i=20,c3*e4*g4*c,f2*f4*a*c,c3*e4*g4*c,g2*d4*g4*b,•2c.3*2e.4*2g.4*2c.,p,•i7iv-"
    "35vc3*"
    "g4*c*e,f2*a*c*f,c3*g4*c*e,g2*g4*b*d,•2c.3*2g.4*2c.*2e.,p,•i20iv+16vc3*c*e*g,f2*c*f*a6,c3*c*e*g,g2*b*d*g,"
    "•2c."
    "2*2c.*2e.*2g.,p,•c3*g3*g4*e*c6*i41ic4*i57ie4,i7ig2*g3*b*g*i41id4*i57if4,i7ic2*c3*g3*c*e*g*i41ie4*i57ig4,"
    "i7ic3"
    "*g3*g4*c*i41ic4*i57ie4,i7i1c3*1g3*1g4*1c*i41i1c4*i57i1e4",
    "Tutor5:d=4,o=5,b=130:v=90,i=20,1C3*C4*E4*G4*C,•2C.3*2E.4*2G.4*2C.,p,•i7i1F2*C4*F4*A*C,•2F.2*2F.4*2A.*2C."
    ",p,•"
    "i47i1C3*C4*E4*G4*C,•2C.3*2E.4*2G.4*2C.,p",
    "Tutor6:d=4,o=5,b=150:v=90,i=20,1C3*8C4*8E4*8G4*8C*8E*8C*8G4*8E4,•2C.3*2E.4*2G.4*2C.,p,•i7i1F2*8C4*8F4*"
    "8A*8C*"
    "8F*8C*8A*8F4,•2F.2*2F.4*2A.*2C.,p,•i47i1C3*8C4*16E4*16G4*8C*16E*16G*8C6*8p*8C6*16G*16E,•2C.3*2E.4*2G.4*"
    "2C.,p",
    "Tutor7:d=4,o=5,b=96:v=78,i=33,1C3*4C4*i41iv-28v4E4*8G4*16A*16B*16C*16E*v+48vi57i16G*16E,•i50i1C*1C3*1G3*"
    "1E4,"
    "•p,i62iF2*16F4*16A*i57i16C*16E,v+20vC3*E4*G4*i66iC,F2*i41i16C4*16F4*16A*16C,•F,p,p,p",
};

// The English tutorial: topics apart by an empty line, paragraphs by a line end.
const char *const kText =
    "These tips apply to Music mode, unless said otherwise.\n"
    "Playing a song takes much of the computer’s time: do not play long songs over and over while you work, "
    "and close the applications you do not need.\n"
    "Every example of this tutorial plays in debugger mode, with the Debug box checked: watch the notes and "
    "the "
    "keys while you read.\n\n"
    "With the Debug box (bottom right of the main window) checked, a song plays note by note; the notes of a "
    "chord count as one note.\n"
    "The key or keys of each note light up on the piano and the note’s text is highlighted in the score, so "
    "a "
    "wrong note is easy to find.\n\n"
    "The base-note choice serves ring-tone coding only. Choose Crotchet for 2/4, 3/4 and 4/4 time, Quaver "
    "for "
    "3/8, 6/8 and 9/8 time.\n"
    "A new choice encodes the score again: with this example, Quaver turns "
    "\"C4,8D4,8E4,F4,16G4,16A,16B,16A,2G4\" "
    "into \"4C4,D4,E4,4F4,16G4,16A,16B,16A,2G4\", and Crotchet turns it back.\n"
    "Other base notes are in the Headers menu.\n"
    "Make the choice when you begin a song; when in doubt, Crotchet is right.\n\n"
    "Bars (•) are ignored in playback, but they help you find your place: with the caret anywhere in the "
    "score, "
    "the line below the score field shows the number of its bar.\n"
    "A bar may not stand among the notes of a chord.\n\n"
    "The initial volume, tempo and instrument are chosen at the top of the main window.\n"
    "Later changes are inserted with the pop-up menus above the score field.\n"
    "A note that is sounding keeps its volume until it ends.\n\n"
    "To make a chord, click a note, then hold down Z while you click the notes that follow.\n"
    "Chords also serve for songs of several instruments, as the second parts of the Full Chords and Arpeggio "
    "Chords 3 examples and the built-in songs of the Archive menu show.\n\n"
    "All the notes of a full chord have the same duration.\n"
    "Inside a chord only volume and instrument may change, not the tempo.\n"
    "The second part of the example plays a violin and trumpet solo against harpsichord chords.\n\n"
    "The notes of an arpeggio chord may differ in duration, and the notes after the first must add up to the "
    "first one’s duration.\n"
    "In \"1C3*C4*E4*G4*C\" the first note lasts 4/4 and each of the four others 1/4.\n\n"
    "In \"1C3*8C4*8E4*8G4*8C*8E*8C*8G4*8E4\" the first note lasts 4/4 and each of the eight others 1/8.\n"
    "The chord at bar 5 mixes 1/8 and 1/16 notes and a pause to the same total.\n\n"
    "Instrument and volume may change inside an arpeggio chord; the tempo may not.\n\n"
    "The note player of the system offers no portamento and no ligatures.\n"
    "The built-in songs of the Archive menu show how to get round that.";

RecordWriter place(const char *name, int index, int l, int t, int w, int h, int tabIndex, bool lockAll) {
    RecordWriter r = sonaro::controlPlace(name, index, l, t, w, h, tabIndex, true, true, lockAll);
    r.b("TabStop", true);
    return r;
}

}  // namespace

namespace shell {

// The user who chooses an example stays where the choice was made, while the example plays in the
// main window: the main window's taking the activation as the example starts (the program's doing,
// not the user's) is given back to the tutorial, once. A click or a key in another window before
// that is the user's move elsewhere, and then the activation stays where the user put it; so does
// any later change of window.
class FocusKeeper : public QObject {
  public:
    FocusKeeper(tutorialWin &tutorial, mainWin &main) : QObject(&tutorial), tutorial_(tutorial), main_(main) {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *now) {
            if (!armed_ || !now || now != main_.windowHandle()) return;
            // After the events already queued, so that a click that activated the main window
            // counts as the user's.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!armed_) return;
                    disarm();
                    if (!QApplication::activeModalWidget()) tutorial_.activateWindow();
                },
                Qt::QueuedConnection);
        });
        connect(&main, &mainWin::playStateChanged, this, [this](PlayState s) {
            if (s == PlayState::Idle) disarm();
        });
    }
    // From the choice of an example until the main window has taken the activation to play it,
    // the example has played, or the user has gone elsewhere.
    void arm() {
        if (armed_) return;
        armed_ = true;
        qApp->installEventFilter(this);
    }
    void disarm() {
        if (!armed_) return;
        armed_ = false;
        qApp->removeEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
        if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress) &&
            watched->isWidgetType() && !isTutorials(static_cast<QWidget *>(watched)))
            disarm();
        return false;
    }

  private:
    // The tutorial's own widgets, its pop-up's list (a window of its own) among them.
    bool isTutorials(const QWidget *w) const {
        for (; w; w = w->parentWidget())
            if (w == &tutorial_) return true;
        return false;
    }
    tutorialWin &tutorial_;
    mainWin &main_;
    bool armed_ = false;
};

// ---- texts ----

QString tutorialWin::kSelTopic() {
    return tidbits::text<"tutorialWin.kSelTopic">(QStringLiteral("Select a topic: "));
}
QString tutorialWin::kTutorialText() {
    return tidbits::text<"tutorialWin.kTutorialText">(QStringLiteral("Tutorial Text"));
}
QString tutorialWin::kTopicExpl() {
    return tidbits::text<"tutorialWin.kTopicExpl">(
        QStringLiteral("Topics preceded by a bullet contain a musical sample."));
}
QString tutorialWin::kTutTitles() {
    return tidbits::text<"tutorialWin.kTutTitles">(
        QStringLiteral("Introduction\rDebugger mode\rBase-Note\rInserting Bars\rInserting Instruments etc.\r"
                       "About Chords\rFull Chords\rArpeggio Chords 1\rArpeggio Chords 2\rArpeggio Chords 3\r"
                       "Portamento"));
}
QString tutorialWin::kTutTxt() {
    return tidbits::text<"tutorialWin.kTutTxt">(QString::fromUtf8(kText).replace(QLatin1Char('\n'), kCR));
}

QString tutorialWin::tutorItem(int i) {
    const MenuCommand *row = findMenuCommand(QStringLiteral("tutor"), i);
    return row && row->text ? row->text() : QString();
}

tutorialWin::Example tutorialWin::example(int row) {
    const auto *at = std::find(std::begin(kExampleRows), std::end(kExampleRows), row);
    if (at == std::end(kExampleRows)) return {};
    const QString song = QString::fromUtf8(kExamples[at - std::begin(kExampleRows)]);
    // Base-Note's example is a ring tone: its name makes it load in ring-tone mode.
    return {song, row == 2 ? QStringLiteral("cell_Tutor1") : tutorItem(row)};
}

// ---- the window ----

tutorialWin *tutorialWin::existing() {
    return open();
}

void tutorialWin::closeOpen() {
    if (tutorialWin *open = existing(); open && open->isVisible()) open->close();
}

tutorialWin *tutorialWin::instance(mainWin &main) {
    if (!open()) {
        open() = new tutorialWin(main);
        open()->Event_Open();
    }
    return open();
}

tutorialWin::tutorialWin(mainWin &main) : sonaro::Window(&main), main_(main) {
    setClosesOnEscape(true);
    setObjectName(QStringLiteral("tutorialWin"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    Layout();
    // Floating over the main window, with a minimize button that a tool window lacks by itself.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    CreateControls();
    openControls();
    // The tutorial loads its examples into the main window: a song that replaces them closes it.
    connect(&main, &mainWin::songLeaving, this, [this] {
        if (isVisible()) close();
    });
    keeper_ = new FocusKeeper(*this, main);
}

void tutorialWin::openAt(int row) {
    opening_ = true;
    if (PopupMenu1()->listIndex() == row)
        PopupMenu1_Change();  // the same topic again: its example comes back
    else
        PopupMenu1()->setListIndex(row);
    opening_ = false;
    show();
    raise();
    activateWindow();
    PopupMenu1()->setFocus();
}

void tutorialWin::Layout() {
    sonaro::applyRecord(*this, sonaro::windowRecord({.placement = 0,
                                                     .width = 702,
                                                     .height = 185,
                                                     .frame = 3,
                                                     .title = QStringLiteral("Tutorial"),
                                                     .closeButton = true,
                                                     .resizeable = true,
                                                     .minWidth = 400,
                                                     .minHeight = 120}));
}

std::vector<ControlSpec> tutorialWin::layoutSpecs() {
    std::vector<ControlSpec> v;
    {
        RecordWriter r = withFont(place("EditField1", sonaro::kNoIndex, 0, 34, 702, 142, 3, true), "System");
        r.b("Styled", true).b("Multiline", true).b("ReadOnly", true).b("Border", true);
        r.b("ScrollbarVertical", true).b("ScrollbarHorizontal", false).b("UseFocusRing", false);
        r.c("TextColor", 0x000000).c("BackColor", 0xFFFFFF).s("Text", QString());
        v.push_back(controlSpec("EditField", "EditField1", sonaro::kNoIndex, r));
    }
    {
        RecordWriter r = withFont(place("Staticum", 0, 4, 6, 170, 20, 0, false), "System");
        r.i("TextAlign", 2).c("TextColor", 0x000000);
        ControlSpec s = controlSpec("Staticum", "Staticum", 0, r);
        s.caption = &tutorialWin::kSelTopic;
        v.push_back(s);
    }
    {
        RecordWriter r = withFont(place("PopupMenu1", sonaro::kNoIndex, 174, 6, 179, 20, 1, false), "System");
        r.i("ListIndex", 0);
        v.push_back(controlSpec("PopupMenu", "PopupMenu1", sonaro::kNoIndex, r,
                                {{"Open", "PopupMenu1_Open"}, {"Change", "PopupMenu1_Change"}}));
    }
    {
        RecordWriter r = withFont(place("Staticum", 1, 361, 7, 334, 19, 2, false), "smallSystem");
        r.i("TextAlign", 0).c("TextColor", 0x000000);
        ControlSpec s = controlSpec("Staticum", "Staticum", 1, r);
        s.caption = &tutorialWin::kTopicExpl;
        v.push_back(s);
    }
    return v;
}

void tutorialWin::CreateControls() {
    sonaro::HandlerTable h;
    using C = sonaro::Control;
    h.insert(QStringLiteral("PopupMenu1_Open"), C::Plain([this](C &) { PopupMenu1_Open(); }));
    h.insert(QStringLiteral("PopupMenu1_Change"), C::Plain([this](C &) { PopupMenu1_Change(); }));
    const auto extra = [](const char *cls, QWidget *content) -> std::unique_ptr<sonaro::Control> {
        if (std::strcmp(cls, "Staticum") == 0)
            return std::make_unique<sonaro::StaticText>(content, "tutorialWin.Staticum");
        return nullptr;
    };
    sonaro::buildControls(*this, layoutSpecs(), h, extra);
    // A screen reader names the topic pop-up by its caption, and the text it shows.
    Staticum(0)->setBuddy(PopupMenu1());
    EditField1()->setAccessibleName(kTutorialText());
}

void tutorialWin::Event_Open() {
    // Over the upper part of the main window, as wide as it is.
    const QRect mainArea = main_.geometry();
    QRect mine = geometry();
    mine.moveTopLeft(QPoint(mainArea.left(), mainArea.top() + 14));
    setGeometry(mine);
    populate();
}

void tutorialWin::populate() {
    sonaro::EditField *field = EditField1();
    const QStringList titles = kTutTitles().split(kCR);
    const QStringList topics = kTutTxt().split(QString(2, kCR));
    QTextCursor cursor(field->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat plain;
    plain.setFontPointSize(main_.sizeInUse);
    cursor.setCharFormat(plain);
    // A translation with fewer titles than topics (or the other way round) shows the topics that
    // have both.
    const qsizetype count = std::min(titles.size(), topics.size());
    for (qsizetype i = 0; i < count; ++i) {
        applySubTitle(cursor, titles[i]);
        cursor.insertText(QString(topics[i]).replace(kCR, QChar::ParagraphSeparator));
    }
    field->moveCursor(QTextCursor::Start);
    filled_ = true;
}

void tutorialWin::applySubTitle(QTextCursor &cursor, const QString &title) {
    if (title != QLatin1String("Introduction") && title != QLatin1String("Introduzione"))
        cursor.insertText(QString(2, QChar::ParagraphSeparator));
    QTextCharFormat heading;
    heading.setFontPointSize(main_.sizeInUse);
    heading.setForeground(QColor(0xFF, 0x00, 0x00));
    heading.setFontItalic(true);
    heading.setFontWeight(QFont::Bold);
    cursor.insertText(title + QChar::ParagraphSeparator, heading);
    QTextCharFormat plain;
    plain.setFontPointSize(main_.sizeInUse);
    plain.setForeground(QColor(0, 0, 0));
    cursor.setCharFormat(plain);
}

void tutorialWin::PopupMenu1_Open() {
    sonaro::PopupMenu *pop = PopupMenu1();
    for (int i = 0; i <= 10; ++i) {
        const bool hasExample = !example(i).song.isEmpty();
        pop->addRow((hasExample ? QStringLiteral("• ") : QStringLiteral("  ")) + tutorItem(i));
    }
    pop->setListIndex(0);
}

void tutorialWin::PopupMenu1_Change() {
    const int row = PopupMenu1()->listIndex();
    // Chosen here, or from the Help menu that brings this window to the front (the busy notice that
    // loading the example may show takes the activation, so this is asked first).
    const bool userHere = isActiveWindow() || opening_;
    // The heading: the item's text and a line end, whatever the letter case.
    if (filled_) {
        sonaro::EditField *field = EditField1();
        const QString all = field->text();
        const qsizetype at = all.indexOf(tutorItem(row) + kCR, 0, Qt::CaseInsensitive);
        field->setSelStart(at < 0 ? 0 : static_cast<int>(at));
        field->setSelLength(0);
        const QTextBlock block = field->document()->findBlock(at < 0 ? 0 : static_cast<int>(at));
        const int top = static_cast<int>(field->document()->documentLayout()->blockBoundingRect(block).top());
        field->verticalScrollBar()->setValue(top);
    }
    const Example ex = example(row);
    // A topic without an example leaves the song and its unsaved changes alone.
    if (ex.song.isEmpty()) return;
    // A song still playing (most often the last example's steps) ends first: its steps would go on
    // over the new example's text, and the new example would never play.
    if (main_.playState() != PlayState::Idle) {
        if (main_.playState() == PlayState::Stepping)
            main_.playChain().stopDebugRun();
        else
            main_.playChain().requestStop();
        if (main_.playState() != PlayState::Idle) {
            if (!waitingForIdle_)
                waitingForIdle_ = connect(&main_, &mainWin::playStateChanged, this, [this](PlayState s) {
                    if (s != PlayState::Idle) return;
                    disconnect(waitingForIdle_);
                    waitingForIdle_ = {};
                    PopupMenu1_Change();
                });
            return;
        }
    }
    SongDocument *doc = main_.feature<SongDocument>();
    if (!doc) return;
    // The example replaces the song: unsaved work goes only when the user says so.
    if (doc->textChanged() && !doc->preOpener()) return;
    main_.debugBox()->setValue(true);
    main_.DebugMenu()->setEnabled(true);
    if (main_.popup("BasePop")->listIndex() != 0) main_.popup("BasePop")->setListIndex(0);
    if (!doc->setTags(ex.song, ex.name)) return;
    // An example is no file of the user's: a later Save must not write it over the file shown before.
    doc->document.clear();
    doc->setTextChanged(false);
    main_.doPlay();
    if (userHere && main_.playState() != PlayState::Idle) keeper_->arm();
}

void tutorialWin::closeEvent(QCloseEvent *e) {
    // Event_CancelClose: the main window leaves debugger mode with the tutorial.
    if (mainWin::exists()) {
        main_.debugBox()->setValue(false);
        main_.DebugMenu()->setDown(false);
    }
    sonaro::Window::closeEvent(e);
}

}  // namespace shell

// ---- Help > Tutorial ----

std::unique_ptr<WindowFeature> TutorialCommands::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new TutorialCommands(w, r));
}

TutorialCommands::TutorialCommands(mainWin &w, HandlerRegistry &r) : w_(w) {
    r.menu("_tutor_Action", [this](int i) { return _tutor_Action(i); });
}

bool TutorialCommands::_tutor_Action(int index) {
    SongDocument *doc = w_.feature<SongDocument>();
    if (doc && doc->textChanged()) {
        tutorialWin::closeOpen();
        if (!doc->preOpener()) return true;
    }
    w_.EditField1()->setText(QString());
    if (doc) {
        doc->document.clear();
        doc->setTextChanged(false);
    }
    tutorialWin::instance(w_)->openAt(index == 11 ? 0 : index);
    return true;
}
