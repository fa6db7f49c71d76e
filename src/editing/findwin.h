// The find and replace window: one per application run, made on first use, hidden (never closed)
// by its close box, Esc or File > Close, and really closed with the main window. It searches the
// score for the find field's text, replaces the score's selection, or replaces every occurrence.
// Search text is always taken literally and without regard to case, whether typed or pasted, and
// positions are counted in characters, so a "•" before the caret costs nothing special.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/menubar1.h"
#include "mainwindow/windowfeature.h"

class QLabel;
class QPushButton;
class mainWin;
namespace sonaro {
class PopupMenu;
}

// A find or replace field: typed keys go through the window's filter first.
class FindField : public QLineEdit {
  public:
    using KeyFn = std::function<bool(const QString &key)>;  // True: the key is used up
    explicit FindField(QWidget *parent) : QLineEdit(parent) {}
    KeyFn keyDown;

  protected:
    void keyPressEvent(QKeyEvent *e) override;
};

class FindWin : public QWidget, public MenuTarget {
  public:
    // The one window, made (hidden) on first use for the main window `w`.
    static FindWin *instance(mainWin &w);
    // The window if it exists, else null.
    static FindWin *existing();
    // The system beep; tests listen here.
    static std::function<void()> &beep();

    static QString kFfind();
    static QString kReplaceWith();
    static QString kToEnter();
    static QString kNnext();
    static QString kReplFind();
    static QString kRepl();
    static QString kReplAll();
    static QString kSsel();
    static QString kNotFound();
    static QString kChanged();
    static QString kMultiChanged();
    static QString kFindInstrument();
    static QString kReplaceInstrument();

    // What a typed key does to a find or replace field.
    struct Typed {
        enum What { Close, Next, Refuse, Write, Pass } what = Refuse;
        QString text;  // for Write
    };
    static Typed classifyKey(const QString &key);

    // One search of the find text in the score from `mystart` (a character position).
    void finding();
    // Find Next: from the caret, after collapsing the score's selection to its end.
    void theNextFind();
    // Edit > Find: shows the window in front, searching from the caret.
    void showFind();
    void ReplaceBtn_Action();
    void ReplFindBtn_Action();
    void ChangeAllBtn_Action();
    // A close request: hides the window unless `closer` is set.
    void closeRequest();
    // File > Close Window while this window is in front: a close request.
    bool runMenuHandler(const QString &handlerName, int index) override;

    FindField *findFld() const { return findFld_; }
    FindField *Changefld() const { return changeFld_; }
    sonaro::PopupMenu *PopupMenu1(int i) const { return pops_[i]; }
    QLabel *StaticText1() const { return result_; }
    QPushButton *FindBtn() const { return findBtn_; }
    QPushButton *ReplFindBtn() const { return replFindBtn_; }
    QPushButton *ReplaceBtn() const { return replaceBtn_; }
    QPushButton *ChangeAllBtn() const { return changeAllBtn_; }

    mainWin &owner() const { return w_; }

    int mystart = 0;
    bool closer = false;

  protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool event(QEvent *e) override;

  private:
    explicit FindWin(mainWin &w);
    bool fieldKeyDown(FindField &f, const QString &key);
    void findFld_TextChange();
    void PopupMenu1_Change(int i);
    void Event_Open();
    void Event_Activate();
    bool findTextUsable() const { return !findFld_->text().isEmpty(); }
    void markChanged();

    mainWin &w_;
    FindField *findFld_ = nullptr;
    FindField *changeFld_ = nullptr;
    sonaro::PopupMenu *pops_[2] = {nullptr, nullptr};
    QLabel *result_ = nullptr;
    QPushButton *findBtn_ = nullptr, *replFindBtn_ = nullptr, *replaceBtn_ = nullptr, *changeAllBtn_ = nullptr;
};

// Edit > Find and Edit > Find Next of the main window; the find window goes with the main window.
class FindCommands : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);
    ~FindCommands() override;

  private:
    FindCommands(mainWin &w, HandlerRegistry &r);
    mainWin &w_;
};
