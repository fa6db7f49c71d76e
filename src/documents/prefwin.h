// The Preferences window: note names over the piano keys, the central A's colour, autoplay, the
// insertion point after playing, Esc's highlight, the mode of new documents, the Debug box on
// opening, the header row, the Archive prompt and the recording application.
//
// One window at a time, not modal, made anew from its layout at every opening: each control loads
// its option, OK stays disabled until something changes, OK copies the options back, brings the
// main window in line and writes the preferences file; Cancel copies nothing back. The colour well
// and a located recorder store their values at once.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "app/menubar1.h"
#include "mainwindow/layoutbuilder.h"
#include "mainwindow/windowfeature.h"
#include "platform/widgets.h"
#include "platform/window.h"

class QButtonGroup;
class QPushButton;

class prefWin : public sonaro::Window, public MenuTarget {
    Q_OBJECT
  public:
    // File > Close Window while this window is in front: as Cancel, the preferences unchanged.
    bool runMenuHandler(const QString &handlerName, int index) override;

    // Brings the open window forward (nothing reloaded), or makes and shows a new one.
    static prefWin *open(mainWin &w);
    // The window while it is open, else null.
    static prefWin *current();

    // ---- texts ----
    static QString kHideLit();
    static QString kShowLit();
    static QString kCentral();
    static QString kTheClr();
    static QString kNewAs();
    static QString kUncheckDeb();
    static QString kShowHd();
    static QString kUsually();
    static QString kAlways();
    static QString kOnlyDoc();
    static QString kRevDefClr();
    static QString kMP3Str();
    static QString kOther();
    static QString kHelper();
    static QString kSelect();
    static QString kChangeOther();
    static QString kTheHelper();
    static QString kiPhone();
    static QString kInsert();
    static QString kInsertExpl();
    static QString kHighlight();
    static QString kCentralColor();

    // The colour the well starts from when none is chosen, and that a contextual click gives back.
    static constexpr sonaro::Rgb kDefaultAclr{0xE2F3FF};

    // The controls in creation order, as data.
    static std::vector<sonaro::ControlSpec> layoutSpecs();
    // Binding names the build could not make (empty when all were).
    const QStringList &unboundNames() const { return unbound_; }

    sonaro::RadioButton *RadioBtn(int i) const { return radio("RadioBtn", i); }
    sonaro::RadioButton *startBtn(int i) const { return radio("startBtn", i); }
    sonaro::RadioButton *MP3Bnt(int i) const { return radio("MP3Bnt", i); }
    sonaro::CheckBox *checkBox(const char *name) const {
        return findAs<sonaro::CheckBox>(QLatin1String(name));
    }
    sonaro::Canvas *canvas(const char *name) const { return findAs<sonaro::Canvas>(QLatin1String(name)); }
    sonaro::StaticText *staticText(const char *name) const {
        return findAs<sonaro::StaticText>(QLatin1String(name));
    }
    QPushButton *PushButton1() const;
    QPushButton *PushButton2() const;

    // The display name of the other recorder as this window knows it; OK hands it to the main window.
    QString tempOther;
    // The note-name option as it was when the window opened.
    bool previousValue = false;
    // The pointer is over one of the recorder buttons: only a choice made there asks for a program.
    bool entered = false;

    // The system beep (the other recorder chosen while one is stored); tests listen here.
    static std::function<void()> &beep();

    void PushButton1_Action();
    void PushButton2_Action();

  signals:
    void closed();

  protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

  private:
    explicit prefWin(mainWin &w);
    void Layout();
    void CreateControls();
    sonaro::RadioButton *radio(const char *name, int i) const {
        return findAs<sonaro::RadioButton>(QLatin1String(name), i);
    }
    void enableOK();
    void disableOK();
    void Event_Open();
    void Event_Activate();
    bool Event_KeyDown(const QString &key);

    void checkBoxOpen(sonaro::Control &c);
    void CheckBox5_Action();
    void startBtn_Open(sonaro::Control &c);
    // The colour well and the note-name pair.
    void Canvas7_Paint(sonaro::Control &c, QPainter &g);
    bool Canvas7_MouseDown(sonaro::Control &c, int x, int y);
    bool Canvas7_KeyDown(const QString &key);
    void pickColour();
    void RadioBtn_Open();
    // The recorder choice.
    void MP3Bnt_Open();
    void MP3Bnt_Action(sonaro::Control &c);
    void MP3Bnt_MouseEnter(sonaro::Control &c);
    void otherHelpTag(sonaro::Control &c);

    mainWin &w_;
    QStringList unbound_;
    std::vector<QButtonGroup *> groups_;
};
