// The Archive Manager: the user looks through the Archive folder one folder at a time, steps into
// folders, removes songs, files and folders for good, opens the Archive in the file manager and
// makes a small tree of test folders. Opened by Archive > Archive Manager; each opening makes a new
// window whose folder pop-up holds the Archive alone.
//
// Removal destroys data, so it removes exactly the entries of the selected rows: a link is removed
// as a link, never followed, and a folder is emptied entry by entry (never with a recursive call on
// a path). Every deletion is checked; a row whose entry could not be removed in full stays.
#pragma once

#include <QPushButton>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "mainwindow/layoutbuilder.h"
#include "mainwindow/windowfeature.h"
#include "platform/widgets.h"
#include "platform/window.h"

class FavoritesList;
class mainWin;

class FavoritesWin : public sonaro::Window {
    Q_OBJECT
  public:
    // The window's one instance, made when there is none, shown over the main window, which takes
    // no input while it is open.
    static FavoritesWin *open(mainWin &w);
    // The window while it is open, else null.
    static FavoritesWin *current();

    // The kinds a row of the list carries.
    static constexpr int kSong = 0, kFolder = 1, kOtherFile = 2;

    // How entries leave the disk: a file or link (never followed), and an empty folder. Each says
    // whether the entry is gone. Tests watch the order of removal through it; an empty function
    // puts the real one back.
    struct Deleter {
        std::function<bool(const QString &)> removeFile;
        std::function<bool(const QString &)> removeFolder;
    };
    static void setDeleter(Deleter d);

    static QString kRemFld();
    static QString kRemove();
    static QString kOpenArk();
    static QString kOpenArkTag();
    static QString kRemWarn();
    static QString kRemWarnOne();
    static QString kOnceAll();
    static QString kOnceOne();
    static QString kAdvisable();
    static QString kOpenExpl();
    static QString kTestFld();
    static QString kSelSingle();
    static QString kAlias();
    static QString kReduceFld();
    static QString kNoArk();
    static QString kArkNotOpened();
    static QString kNoFileManager();
    static QString kkClose();
    // The removal's failure message; not localized.
    static QString kDeleteError() { return QStringLiteral("Error deleting files and folders."); }
    // The test folders stopped short: an item of their names is in the way, or could not be made.
    static QString kNotFolder();
    static QString kNotMade();
    // A screen reader's names of the folder pop-up, of the list and of the "?" button, and what it
    // says a row is after the row's name: a folder, a song or another file.
    static QString kFolderName();
    static QString kContents();
    static QString kHelpName();
    static QString kSongRow();
    static QString kOtherFileRow();

    // The controls in creation order, as data.
    static std::vector<sonaro::ControlSpec> layoutSpecs();

    sonaro::PopupMenu *PopupMenu1() const { return findAs<sonaro::PopupMenu>(QStringLiteral("PopupMenu1")); }
    FavoritesList *ListBox1() const;
    sonaro::StaticText *Statics(int i) const {
        return findAs<sonaro::StaticText>(QStringLiteral("Statics"), i);
    }
    sonaro::BevelButton *BevelButton3() const {
        return findAs<sonaro::BevelButton>(QStringLiteral("BevelButton3"));
    }
    QPushButton *PushButton1() const;
    QPushButton *PushButton2() const;
    QPushButton *PushButton3() const;
    // Binding names the build could not make (empty when all were).
    const QStringList &unboundNames() const { return unbound_; }

    // Browsing.
    void setPopup();
    void populateBox(const QString &folder);
    void folderNotExists();
    void showSheet(const QString &message);
    // The picture a row is drawn with, by its kind.
    const sonaro::Picture *rowIcon(int row) const;

    // Removal. removeTheRows empties the folder and removes it; false when something of it stayed.
    bool removeTheRows(const QString &folder);

    // The handlers of the controls.
    void PopupMenu1_Open();
    void PopupMenu1_Change();
    void PopupMenu1_MouseEnter();
    void ListBox1_Open();
    void ListBox1_Change();
    void ListBox1_DoubleClick();
    bool ListBox1_CellTextPaint(QPainter &g, int row, const QRect &cell, QColor &textColor);
    void PushButton2_Action();
    void PushButton1_Action();
    void PushButton3_Action();
    void BevelButton3_Action();

  signals:
    void closed();

  protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

  private:
    explicit FavoritesWin(QWidget *parent);
    void Layout();
    void CreateControls();
    void Event_Activate();
    QStringList unbound_;
};

// Brings Archive > Archive Manager into the main window, and makes the test content.
class FavoritesCommand : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);

    // The song text of every test song: 27 bytes, no line end.
    static constexpr char kTestSong[] = "Test:d=4,o=5,b=92:c,d,e,f,g";

    // Makes under the Archive folder what is missing of three nested test folders with a test song
    // at each of the four levels. With no Archive folder it makes nothing and says nothing. False,
    // with the reason in `why`, when an item is in the way (a file, or a link that could lead out of
    // the Archive) or something could not be made; what was made before stays.
    static bool setTestFld(QString *why);
    // Makes "Test File.qo4c" in `folder` unless an item of that name is there (it stays as it is).
    // False, with the reason, when `folder` is no folder or the song could not be written;
    // `shownAs` names the folder in the reason.
    static bool createTheFile(const QString &folder, const QString &shownAs, QString *why);

  private:
    FavoritesCommand(mainWin &w, HandlerRegistry &r);
};
