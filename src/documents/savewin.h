// The save-format sheet: in ring-tone mode a save first asks whether the song goes out as a plain
// text file (for a phone) or as Sonaro's own document. The choice is kept in the song document's
// saveAsText and preselected next time; saveFormat tells the save whether OK was pressed.
#pragma once

#include <QString>
#include <vector>

#include "mainwindow/layoutbuilder.h"
#include "platform/widgets.h"
#include "platform/window.h"

class saveWin : public sonaro::Window {
    Q_OBJECT
  public:
    // Makes the sheet anew (one at a time), shows it over `parent` and returns once OK or Cancel
    // has closed it.
    static void showModal(QWidget *parent);
    // The sheet while it is open, else null.
    static saveWin *current();

    static QString kOutput();
    static QString kTxtFile();
    static QString kForUse();

    // The controls in creation order, as data.
    static std::vector<sonaro::ControlSpec> layoutSpecs();

    sonaro::RadioButton *saverBtn(int i) const {
        return findAs<sonaro::RadioButton>(QStringLiteral("saverBtn"), i);
    }
    sonaro::StaticText *StaticText1() const {
        return findAs<sonaro::StaticText>(QStringLiteral("StaticText1"));
    }
    sonaro::StaticText *StaticText2() const {
        return findAs<sonaro::StaticText>(QStringLiteral("StaticText2"));
    }
    QPushButton *PushButton1() const;
    QPushButton *PushButton2() const;
    // Binding names the build could not make (empty when all were).
    const QStringList &unboundNames() const { return unbound_; }

  signals:
    void closed();

  protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

  private:
    explicit saveWin(QWidget *parent);
    void Layout();
    void CreateControls();
    void saverBtn_Open();
    void PushButton1_Action();
    void PushButton2_Action();
    void Event_Activate();
    QStringList unbound_;
};
