/*
 * Registers the main window's menu handlers with the registry at construction, each lambda passing
 * the item index to a member. A true return ends the command there; false lets the focused field's
 * or menu's own action follow. Close and Minimize go to the tutorial when it is the active window.
 * Cut and Paste mark the song changed before the field acts, and the Headers items rewrite pairs
 * of label texts and mark the song changed when the score is not empty.
 */
#include "shell/windowcommands.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <iterator>

#include "documents/songdocument.h"
#include "editing/scorefield.h"
#include "mainwindow/mainwin.h"
#include "shell/tutorialwin.h"

std::unique_ptr<WindowFeature> WindowCommands::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new WindowCommands(w, r));
}

WindowCommands::WindowCommands(mainWin &w, HandlerRegistry &r) : w_(w) {
    r.menu("_fileClose_Action", [this](int) { return fileClose(); });
    r.menu("_EditCut_Action", [this](int) { return editCut(); });
    r.menu("_EditPaste_Action", [this](int) { return editPaste(); });
    r.menu("_editSelect_Action", [this](int) { return editSelect(); });
    r.menu("_mSize_Action", [this](int i) { return mSize(i); });
    r.menu("_headerExpl_Action", [this](int) {
        // Shows the header explanation sheet and returns false, like the view-only handlers.
        w_.showSheet(mainWin::kHexpl(), QString(), 0);
        return false;
    });
    r.menu("_headersItem_Action", [this](int i) { return headersItem(i); });
    r.menu("_subOctave_Action", [this](int i) { return subOctave(i); });
    r.menu("_winMinimize_Action", [this](int) { return winMinimize(); });
}

QWidget *WindowCommands::frontTutorial() {
    QWidget *tutorial = shell::tutorialWin::existing();
    // Only an active tutorial qualifies; an open tutorial behind the main window leaves Close and
    // Minimize to the main window.
    return tutorial && QApplication::activeWindow() == tutorial ? tutorial : nullptr;
}

bool WindowCommands::titleSelected() const {
    const auto *field = w_.feature<ScoreFieldEvents>();
    return field && field->titleSelected();
}

bool WindowCommands::fileClose() {
    if (QWidget *tutorial = frontTutorial())
        tutorial->close();
    else
        w_.close();  // the close question and the close itself are the window's
    // Returns true so nothing further handles the Close.
    return true;
}

bool WindowCommands::winMinimize() {
    if (QWidget *tutorial = frontTutorial())
        tutorial->showMinimized();
    else
        w_.showMinimized();
    return true;
}

bool WindowCommands::editCut() {
    // The title field is chosen when the title is selected, otherwise the score field. An empty
    // selection returns true without marking the song.
    const sonaro::EditField *field = titleSelected() ? w_.TitleFld() : w_.EditField1();
    if (field->selLength() == 0) return true;  // nothing to cut: swallowed
    // The song is marked changed before the field cuts. A window without the SongDocument feature
    // just skips the mark.
    if (auto *doc = w_.feature<SongDocument>()) doc->setTextChanged(true);
    return false;  // the focused field's own cut follows
}

bool WindowCommands::editPaste() {
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // No clipboard data, no text or empty text swallows the Paste without marking the song.
    if (!data || !data->hasText() || data->text().isEmpty()) return true;
    if (auto *doc = w_.feature<SongDocument>()) doc->setTextChanged(true);
    return false;  // the focused field's own paste follows
}

bool WindowCommands::editSelect() {
    // A selected but hidden title falls through to selecting the score field.
    if (titleSelected() && w_.TitleFld()->visible()) {
        w_.TitleFld()->selectAll();
        return true;
    }
    w_.EditField1()->selectAll();
    return false;
}

bool WindowCommands::mSize(int index) {
    // An index outside the table returns false with no change; index 2 gives size 12.
    if (index < 0 || index >= static_cast<int>(std::size(kSizes))) return false;
    // Only the view changes: the song stays as it was.
    w_.sizeInUse = kSizes[index];
    w_.EditField1()->setTextSize(w_.sizeInUse);
    return false;
}

void WindowCommands::headerChanged() {
    // An empty score has nothing the header could change; a mark set by earlier work stays.
    if (w_.EditField1()->text().isEmpty()) return;
    if (auto *doc = w_.feature<SongDocument>()) doc->setTextChanged(true);
}

bool WindowCommands::headersItem(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kDurations))) return false;
    // The pop-up offers only the crotchet and the quaver; its change handling follows its row.
    sonaro::PopupMenu *base = w_.popup("BasePop");
    // Index 1 (duration 4) selects row 0 and index 2 (duration 8) selects row 1; the other items
    // leave the pop-up as it is.
    if (index == 1) base->setListIndex(0);
    if (index == 2) base->setListIndex(1);
    // For example, index 3 writes "d=16" into labels 14 and 21.
    const QString header = QStringLiteral("d=") + QString::number(kDurations[index]);
    w_.Label(14)->setText(header);
    w_.Label(21)->setText(header);
    headerChanged();
    return false;
}

bool WindowCommands::subOctave(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kOctaves))) return false;
    // For example, index 0 writes "o=4" into labels 22 and 23.
    const QString header = QStringLiteral("o=") + QString::number(kOctaves[index]);
    w_.Label(22)->setText(header);
    w_.Label(23)->setText(header);
    headerChanged();
    return false;
}
