// The tutorial: a floating window over the main window with the whole tutorial text, topic by
// topic under red headings, and a pop-up of the topics. Choosing a topic scrolls to its heading;
// seven topics also load an example into the main window and play it in debugger mode.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

#include "mainwindow/layoutbuilder.h"
#include "mainwindow/windowfeature.h"
#include "platform/widgets.h"
#include "platform/window.h"

class mainWin;

// In a namespace of its own, so that the bare name stays free.
namespace shell {

class FocusKeeper;

class tutorialWin : public sonaro::Window {
    Q_OBJECT
  public:
    // The open tutorial, made (hidden, at row 0) when there is none.
    static tutorialWin *instance(mainWin &main);
    static tutorialWin *existing();
    // Closes the tutorial window if it is open.
    static void closeOpen();

    static QString kSelTopic();
    static QString kTopicExpl();
    static QString kTutorialText();
    static QString kTutTitles();
    static QString kTutTxt();
    // The text of Help > Tutorial's item `tutor(i)`.
    static QString tutorItem(int i);
    // The example of a topic: its song text and the name it is loaded under; empty for a topic
    // without one.
    struct Example {
        QString song, name;
    };
    static Example example(int row);

    sonaro::EditField *EditField1() const { return findAs<sonaro::EditField>(QStringLiteral("EditField1")); }
    sonaro::PopupMenu *PopupMenu1() const { return findAs<sonaro::PopupMenu>(QStringLiteral("PopupMenu1")); }
    sonaro::StaticText *Staticum(int i) const {
        return findAs<sonaro::StaticText>(QStringLiteral("Staticum"), i);
    }
    // Runs the topic change for the row shown, as a new choice of it does.
    void PopupMenu1_Change();
    // Shows the topic of `row` (its example comes back when it is the topic shown already) and
    // brings the window to the front with the focus on the topic pop-up.
    void openAt(int row);
    static std::vector<sonaro::ControlSpec> layoutSpecs();

  protected:
    void closeEvent(QCloseEvent *e) override;

  private:
    explicit tutorialWin(mainWin &main);
    void Layout();
    void CreateControls();
    void Event_Open();
    void PopupMenu1_Open();
    void populate();
    void applySubTitle(class QTextCursor &cursor, const QString &title);

    mainWin &main_;
    bool filled_ = false;
    // A topic chosen while a song still played: loaded once the playing has ended.
    QMetaObject::Connection waitingForIdle_;
    // While the Help menu opens the window at a topic.
    bool opening_ = false;
    // Keeps the activation here while an example chosen here plays in the main window.
    FocusKeeper *keeper_ = nullptr;
};

}  // namespace shell

// Help > Tutorial: the topics open the tutorial window at their row.
class TutorialCommands : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);
    // The item tutor(index): index 11 ("Text only") opens the window at Introduction.
    bool _tutor_Action(int index);

  private:
    TutorialCommands(mainWin &w, HandlerRegistry &r);
    mainWin &w_;
};
