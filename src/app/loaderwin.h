// The busy notice: a small undecorated window with one line of text. Its users show it, paint it at
// once and close it around work that holds the event thread, so it must be on screen before that
// work starts and must never take the keyboard from the window the user works in.
#pragma once

#include <QString>

#include "platform/widgets.h"
#include "platform/window.h"

class LoaderWin : public sonaro::Window {
    Q_OBJECT
  public:
    // The open notice, or a new hidden one showing kLoadingSong(). A new one stays above `owner`, or
    // above the application's active window when no owner is given.
    static LoaderWin *instance(QWidget *owner = nullptr);
    // Whether a notice is open among the application's windows (shown or hidden); makes none.
    static bool isOpen();
    // Closes the open notice, if there is one; makes none.
    static void closeIfOpen();

    static QString kLoadingSong();

    sonaro::StaticText *StaticText1() const {
        return findAs<sonaro::StaticText>(QStringLiteral("StaticText1"));
    }

    // Paints the notice and its text now, without going back to the event loop: waits until the
    // window system has put the window on screen, handling only window-system events (no user
    // input, no timers), then repaints. Does nothing while the notice is hidden.
    void refresh();

    void Layout();
    void CreateControls();
    void _CreateControls0();

    // The window keeps the Placement entry of its record and places itself once the record is in.
    void setPropertyValue(const QString &lowerName, const sonaro::PropValue &value) override;
    void recordApplied() override;

  protected:
    void closeEvent(QCloseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

  private:
    explicit LoaderWin(QWidget *owner);
    int placement_ = 0;
    bool closed_ = false;
};
