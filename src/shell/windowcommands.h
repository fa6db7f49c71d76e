// The main window's own menu commands: Close Window, Cut, Paste, Select All, the text sizes, the
// Headers menu and Minimize. New and Open belong to the song document, Save and Save As to saving;
// Find, Go to, Preferences, the Archive Manager and the tutorial topics act once their windows exist.
// The menu wiring brings these commands into every main window along with its menus.
#pragma once

#include <memory>

#include "mainwindow/windowfeature.h"

class QWidget;

class WindowCommands : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);

    // The text sizes of the Size menu, by item index.
    static constexpr int kSizes[] = {9, 10, 12, 14, 16, 18};
    // The duration numbers of the Base-Note items and the octave digits of the Octave items.
    static constexpr int kDurations[] = {2, 4, 8, 16, 32};
    static constexpr int kOctaves[] = {4, 5, 6, 7};

  private:
    WindowCommands(mainWin &w, HandlerRegistry &r);
    bool fileClose();
    bool editCut();
    bool editPaste();
    bool editSelect();
    bool mSize(int index);
    bool headersItem(int index);
    bool subOctave(int index);
    bool winMinimize();
    // A Headers item changed what the song says: the song is changed when it holds notes.
    void headerChanged();
    bool titleSelected() const;
    // The tutorial floats above the main window: when it is the front window, Close and Minimize
    // are meant for it.
    static QWidget *frontTutorial();

    mainWin &w_;
};
