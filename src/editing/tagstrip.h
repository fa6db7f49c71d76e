// The tag strip: the Volume, Tempo and Instrument pop-ups that insert change tags at the caret, the
// rebuilding of their lists when a start value changes, and the instrument list every instrument
// menu of the program shows.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "mainwindow/windowfeature.h"

namespace sonaro {
class PopupMenu;
}
struct TagMenu;

class TagStrip : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);
    void opened() override;

    // The instrument names of the menus, in the order of tidbits::kInstrPrograms. A translation
    // whose list has another length would pair names with the wrong program numbers, so it gives
    // way to the English names.
    static QStringList instrumentNames();
    // Appends a separator and the seven drum kits, their codes 16385 to 16391 as integer row tags,
    // after whatever rows the menu holds; clears nothing and selects nothing.
    static void addDrumKit(sonaro::PopupMenu &menu);
    // The whole instrument list: the named instruments with their program numbers as row tags,
    // then the drum kits, so that a row index names the same instrument in every menu that
    // shows it (stored songs keep the row index). The row `marked` reads "-name-".
    static void fillInstruments(sonaro::PopupMenu &menu, int marked = -1);

    // Rebuild a list for the start value now set (VolSlider, tempoSlider, instrumPop's row). Each
    // sets its suppression flag and leaves it set, and selects no row: the caller selects the
    // marked row and then clears the flag (volume, tempo) or leaves it to the pointer (instrument).
    void setVolPop();
    void setTempoPop();
    void setInstrPop();

    // While set, a change of the menu's row inserts nothing.
    bool volDefaultModify = false;
    bool tempoDefaultModify = false;
    bool instrDefaultModify = false;
    // The menu's row when the pointer last entered it, or from the keyboard the row shown before
    // the key that chose: a refused choice goes back to it.
    int previousVol = 0;
    int previousTempo = 0;
    int prevInstr = 0;

  private:
    class KeyboardEntry;
    TagStrip(mainWin &w, HandlerRegistry &r);
    void pointerEnter(const TagMenu &m);
    void keyPressed(const TagMenu &m);
    void pointerExit(const TagMenu &m);
    void changed(const TagMenu &m);
    void chosen(const TagMenu &m);
    void putBack(const TagMenu &m);
    bool &suppressed(const TagMenu &m);
    int &previous(const TagMenu &m);
    mainWin &w_;
    // Putting a menu back after a refusal is a change of its row too; that change is not the
    // user's choice and must not be refused (and reported) a second time.
    bool restoring_ = false;
    // Changes handled so far, and their number when a menu's list last opened: a row taken from
    // the list with none since is the row the menu already showed, which is a choice all the same
    // (the marked row gives the "+0" tag).
    unsigned changes_ = 0;
    unsigned changesAtOpen_[3] = {};
};
