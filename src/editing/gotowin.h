// The go-to window: moves the score's selection to a note or a bar given by its number, and shows
// how many notes or bars the score has. Opened by Edit > Go to Note/Bar; made anew at each opening
// so that its totals describe the score as it is now.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

#include "app/menubar1.h"
#include "mainwindow/windowfeature.h"

class QLabel;
class QLineEdit;
class QPushButton;
class mainWin;

class gotoWin : public QDialog, public MenuTarget {
    Q_OBJECT
  public:
    // Closes a go-to window still open and shows a new one over `w`.
    static gotoWin *open(mainWin &w);
    // The window while it is open, else null.
    static gotoWin *current();

    static QString kComputed();
    static QString kGoToNote();
    static QString kGoToBar();
    static QString kTotNotes();
    static QString kTotBars();
    static QString kErrorNotes();
    static QString kErrorBar();

    // Notes are the score's comma-separated fields; bars are its fields between ",•", the very
    // separator the jump splits at, so that every bar counted can be reached.
    static int totalNotes(const QString &score);
    static int totalBars(const QString &score);

    // Selects note (byNote) or bar `number`, counted from 1, in the main window's score. False, with
    // `response` set, when there is no such note or bar; the score is then left as it was.
    bool goToBarNote(qint64 number, bool byNote);
    QString response;

    QLabel *StaticText1() const { return prompt_; }
    QLabel *StaticText2() const { return error_; }
    QLabel *StaticText3() const { return totals_; }
    QLabel *StaticText4() const { return chords_; }
    QLineEdit *EditField1() const { return number_; }
    QPushButton *PushButton1() const { return ok_; }
    QPushButton *PushButton2() const { return cancel_; }

    void PushButton1_Action();
    void PushButton2_Action();
    // File > Close Window while this window is in front: as Cancel.
    bool runMenuHandler(const QString &handlerName, int index) override;

  protected:
    bool event(QEvent *e) override;

  private:
    explicit gotoWin(mainWin &w);
    void Event_Open();
    void EditField1_TextChange();

    mainWin &w_;
    QLabel *totals_, *chords_, *prompt_, *error_;
    QLineEdit *number_;
    QPushButton *cancel_, *ok_;
};

// Brings Edit > Go to Note/Bar into the main window.
class GoToCommand : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);

  private:
    GoToCommand(mainWin &w, HandlerRegistry &r);
};
