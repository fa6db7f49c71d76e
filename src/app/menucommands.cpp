/*
 * Holds the menu bar's command table and the rules that read it. makeTable lists every row through
 * small builder functions that fill a MenuCommand from its defaults. menuCommands builds that
 * vector once, on the first call, and hands out the same reference afterwards, so pointers
 * returned by findMenuCommand stay valid for the program's run. enabledIn maps a row's EnableWhen
 * to a test over a MenuState, recursing through the table for submenu holders. checkedIn maps a
 * row's CheckBy to a check mark, or to no value, which leaves the mark as it was.
 */
#include "app/menucommands.h"

#include <QStringLiteral>

#include "app/tidbits.h"

namespace {

using W = EnableWhen;

// A top-level menu row. Its parent is always "MenuBar1", and it is enabled in every state, because
// enabledIn returns true for Always.
MenuCommand menu(const char *name, QString (*text)()) {
    MenuCommand r;
    r.kind = MenuRowKind::Menu;
    r.menu = "MenuBar1";
    r.name = name;
    r.text = text;
    r.when = W::Always;
    return r;
}

// A plain item row. Kind stays Item and index stays -1 from MenuCommand's defaults, so objectName
// is the bare name and handlerName is built from that same name.
MenuCommand item(const char *parent, const char *name, QString (*text)(), const char *shortcut,
                 EnableWhen when, StandardAction standard = StandardAction::None) {
    MenuCommand r;
    r.menu = parent;
    r.name = name;
    r.text = text;
    r.shortcut = shortcut;
    r.when = when;
    r.standard = standard;
    return r;
}

// A member of an item array: built as an item, then given its index and its check rule. Members
// that share a name share one handler, and the index is what tells them apart. The shortcut comes
// last and defaults to empty; in the table only tutor 11 passes one.
MenuCommand member(const char *parent, const char *name, int index, QString (*text)(), EnableWhen when,
                   CheckBy checkBy = CheckBy::None, const char *checkValue = "", const char *shortcut = "") {
    MenuCommand r = item(parent, name, text, shortcut, when);
    r.index = index;
    r.checkBy = checkBy;
    r.checkValue = checkValue;
    return r;
}

// A separator keeps its when value at Never from the default, so enabledIn always gives false for
// it. Its text is "-", and every separator in the table has a distinct name, so the objectNames
// differ.
MenuCommand separator(const char *parent, const char *name) {
    MenuCommand r;
    r.kind = MenuRowKind::Separator;
    r.menu = parent;
    r.name = name;
    r.text = [] { return QStringLiteral("-"); };
    return r;
}

// A submenu row: made as an item with no shortcut, then marked Submenu. Its name is the value its
// own items give as their menu, and the AnyChild case in enabledIn finds those items by that
// match.
MenuCommand submenu(const char *parent, const char *name, QString (*text)(), EnableWhen when) {
    MenuCommand r = item(parent, name, text, "", when);
    r.kind = MenuRowKind::Submenu;
    return r;
}

// Builds the rows in bar order: each menu row before its items, and each submenu row before the
// members that name it, which is the order menuCommands promises. Texts are stored as function
// pointers, so no string is looked up here; the lookup happens only when the bar calls them.
std::vector<MenuCommand> makeTable() {
    const auto none = "";
    std::vector<MenuCommand> t;

    t.push_back(menu("FileMenu", tidbits::kFile));
    t.push_back(item("FileMenu", "fileNew", tidbits::kNew, "Ctrl+N", W::NoUnsavedChanges));
    t.push_back(item("FileMenu", "fileOpen", tidbits::kOpen, "Ctrl+O", W::NoUnsavedChanges));
    t.push_back(separator("FileMenu", "UntitledMenu9"));
    t.push_back(item("FileMenu", "fileClose", tidbits::kClose, "Ctrl+W", W::CloseWindow));
    t.push_back(item("FileMenu", "filesave", tidbits::kSave, "Ctrl+S", W::UnsavedChanges));
    t.push_back(item("FileMenu", "fileSaveAs", tidbits::kSaveAs, "Ctrl+Shift+S", W::ScoreNotEmpty));
    t.push_back(separator("FileMenu", "UntitledSeparator"));
    t.push_back(item("FileMenu", "fileAudacity", tidbits::kSaveAudacity, "Ctrl+R", W::MainFront));
    t.push_back(item("FileMenu", "fileiTunes", tidbits::kMakeITunes, none, W::MainFront));
    t.push_back(separator("FileMenu", "UntitledMenu8"));
    // Quit closes every window, so the main window's close question still comes.
    t.push_back(item("FileMenu", "FileQuit", tidbits::kQuit, "Ctrl+Q", W::Always, StandardAction::Quit));

    t.push_back(menu("EditMenu", tidbits::kEdit));
    // Cut and Paste go to the main window first; its handler lets the standard action follow.
    t.push_back(item("EditMenu", "EditCut", tidbits::kCut, "Ctrl+X", W::CutPaste, StandardAction::Cut));
    // Copy needs only a focused text field, so it stays enabled in the main window while a song
    // plays, unlike Cut and Paste.
    t.push_back(item("EditMenu", "EditCopy", tidbits::kCopy, "Ctrl+C", W::TextFocus, StandardAction::Copy));
    t.push_back(item("EditMenu", "EditPaste", tidbits::kPaste, "Ctrl+V", W::CutPaste, StandardAction::Paste));
    // Clear has no shortcut, and EditFocus turns it off only in the main window during playback.
    t.push_back(item("EditMenu", "EditClear", tidbits::kClear, none, W::EditFocus, StandardAction::Clear));
    t.push_back(separator("EditMenu", "UntitledMenu7"));
    // Select All does not wait for playback to stop; the SelectAll case reads either the title
    // field or the score.
    t.push_back(item("EditMenu", "editSelect", tidbits::kSelAll, "Ctrl+A", W::SelectAll));
    t.push_back(separator("EditMenu", "UntitledMenu6"));
    t.push_back(item("EditMenu", "editFind", tidbits::kFind, "Ctrl+F", W::ScoreNotEmpty));
    // Find Next is Find's rule plus an open find window.
    t.push_back(item("EditMenu", "editFindNext", tidbits::kFindNext, "Ctrl+G", W::FindNext));
    t.push_back(separator("EditMenu", "UntitledMenu5"));
    // A score of one note has no comma, so Go to stays disabled for it.
    t.push_back(item("EditMenu", "editGoTo", tidbits::kGoBar, "Ctrl+K", W::ScoreHasComma));
    t.push_back(separator("EditMenu", "UntitledMenu4"));
    t.push_back(item("EditMenu", "editPrefs", tidbits::kPref, "Ctrl+,", W::MainFront));

    // The sizes and octaves are numbers, the same in every language.
    t.push_back(menu("sizeMenu", tidbits::kSize));
    // The six sizes share the name mSize and differ by index 0 to 5. The check mark goes on the
    // row whose checkValue equals sizeInUse printed as a number: a sizeInUse of 12 gives "12",
    // which matches index 2 only.
    t.push_back(member(
        "sizeMenu", "mSize", 0, [] { return QStringLiteral("9 pt"); }, W::MainFront, CheckBy::TextSize, "9"));
    t.push_back(member(
        "sizeMenu", "mSize", 1, [] { return QStringLiteral("10 pt"); }, W::MainFront, CheckBy::TextSize,
        "10"));
    t.push_back(member(
        "sizeMenu", "mSize", 2, [] { return QStringLiteral("12 pt"); }, W::MainFront, CheckBy::TextSize,
        "12"));
    t.push_back(member(
        "sizeMenu", "mSize", 3, [] { return QStringLiteral("14 pt"); }, W::MainFront, CheckBy::TextSize,
        "14"));
    t.push_back(member(
        "sizeMenu", "mSize", 4, [] { return QStringLiteral("16 pt"); }, W::MainFront, CheckBy::TextSize,
        "16"));
    t.push_back(member(
        "sizeMenu", "mSize", 5, [] { return QStringLiteral("18 pt"); }, W::MainFront, CheckBy::TextSize,
        "18"));

    // The Headers title is a fixed string rather than a looked-up text, so it reads the same in
    // every language.
    t.push_back(menu("headersMenu", [] { return QStringLiteral("Headers"); }));
    t.push_back(item("headersMenu", "headerExpl", tidbits::kAboutH, none, W::MainFront));
    t.push_back(separator("headersMenu", "UntitledMenu3"));
    // Both Headers submenus use RingToneIdle, like their members, so they turn off in Music mode
    // or during playback without going through AnyChild.
    t.push_back(submenu("headersMenu", "HeadersBase", tidbits::kBaseNote, W::RingToneIdle));
    // The duration items are checked by durationHeader through headerCheck: a shown "d=8" matches
    // index 2.
    t.push_back(
        member("HeadersBase", "headersItem", 0, tidbits::kMinim, W::RingToneIdle, CheckBy::Duration, "d=2"));
    t.push_back(
        member("HeadersBase", "headersItem", 1, tidbits::kCrot, W::RingToneIdle, CheckBy::Duration, "d=4"));
    t.push_back(
        member("HeadersBase", "headersItem", 2, tidbits::kQuaver, W::RingToneIdle, CheckBy::Duration, "d=8"));
    t.push_back(
        member("HeadersBase", "headersItem", 3, tidbits::kSemiQ, W::RingToneIdle, CheckBy::Duration, "d=16"));
    t.push_back(
        member("HeadersBase", "headersItem", 4, tidbits::kDemi, W::RingToneIdle, CheckBy::Duration, "d=32"));
    t.push_back(submenu("headersMenu", "headersOctave", tidbits::kOctave, W::RingToneIdle));
    // The octave items are checked by octaveHeader in the same way: a shown "o=5" matches index 1.
    t.push_back(member(
        "headersOctave", "subOctave", 0, [] { return QStringLiteral("4"); }, W::RingToneIdle, CheckBy::Octave,
        "o=4"));
    t.push_back(member(
        "headersOctave", "subOctave", 1, [] { return QStringLiteral("5"); }, W::RingToneIdle, CheckBy::Octave,
        "o=5"));
    t.push_back(member(
        "headersOctave", "subOctave", 2, [] { return QStringLiteral("6"); }, W::RingToneIdle, CheckBy::Octave,
        "o=6"));
    t.push_back(member(
        "headersOctave", "subOctave", 3, [] { return QStringLiteral("7"); }, W::RingToneIdle, CheckBy::Octave,
        "o=7"));

    // Only the fixed head of the Archive menu: its song items are added while the program runs.
    t.push_back(menu("CustomTunes", tidbits::kCustom));
    t.push_back(item("CustomTunes", "extraOpen", tidbits::kAManager, "Ctrl+Shift+M", W::MainFront));
    t.push_back(separator("CustomTunes", "UntitledMenu2"));
    // The submenu's title is a fixed string, not a looked-up text.
    t.push_back(submenu(
        "CustomTunes", "extraItems", [] { return QStringLiteral("VelbiSoftware"); }, W::AnyChild));

    t.push_back(menu("winMenu", tidbits::kWindow));
    t.push_back(item("winMenu", "winMinimize", tidbits::kMinimize, "Ctrl+M", W::MainFront));

    t.push_back(menu("helpMenu", tidbits::kHelp));
    // A tutorial topic empties the score and may load its example: not while a song plays.
    t.push_back(submenu("helpMenu", "helpTutorial", tidbits::kTutorial, W::AnyChild));
    // Each tutorial member is MainIdle. helpTutorial is an AnyChild holder, so it is usable
    // exactly while these members are.
    t.push_back(member("helpTutorial", "tutor", 0, tidbits::kIntro, W::MainIdle));
    t.push_back(member("helpTutorial", "tutor", 1, tidbits::kDebug, W::MainIdle));
    t.push_back(member("helpTutorial", "tutor", 2, tidbits::kBaseNoteL, W::MainIdle));
    t.push_back(member("helpTutorial", "tutor", 3, tidbits::kInserBar, W::MainIdle));
    t.push_back(member("helpTutorial", "tutor", 4, tidbits::kInsInstr, W::MainIdle));
    t.push_back(member("helpTutorial", "tutor", 5, tidbits::kAboutCh, W::MainIdle));
    t.push_back(member("helpTutorial", "tutor", 6, tidbits::kFullCh, W::MainIdle));
    t.push_back(member("helpTutorial", "tutor", 7, tidbits::kArp1, W::MainIdle));
    t.push_back(member("helpTutorial", "tutor", 8, tidbits::kArp2, W::MainIdle));
    t.push_back(member("helpTutorial", "tutor", 9, tidbits::kArp3, W::MainIdle));
    t.push_back(member(
        "helpTutorial", "tutor", 10, [] { return QStringLiteral("Portamento"); }, W::MainIdle));
    t.push_back(separator("helpTutorial", "UntitledMenu1"));
    // Index 11 although a separator stands between it and index 10.
    t.push_back(
        member("helpTutorial", "tutor", 11, tidbits::kTxtOnly, W::MainIdle, CheckBy::None, "", "Ctrl+T"));
    t.push_back(separator("helpMenu", "UntitledMenu0"));
    // Ctrl+? as the menu shows it, and the help keys of Linux desktops.
    t.push_back(item("helpMenu", "helpHelp", tidbits::kZohelp, "Ctrl+?; F1; Ctrl+/", W::Always));
    // About and Check for Updates use Always, like Help and Quit, so they work with any window in
    // front.
    t.push_back(item("helpMenu", "appleM", tidbits::kAbout, none, W::Always));
    t.push_back(item("helpMenu", "appleUpdate", tidbits::kCheckUp, none, W::Always));
    t.push_back(separator("helpMenu", "appleSep"));
    return t;
}

// Ring-tone items are checked by the header they show; in Music mode the others keep their marks.
std::optional<bool> headerCheck(const MenuCommand &row, const MenuState &s, const QString &header) {
    // When another window is in front or a song is playing, every Headers item gets no value and
    // keeps its mark. For example, in ring-tone mode with "d=4" shown, index 1 gets true and the
    // other items false. In Music mode index 1 still gets true, but the others get no value.
    if (s.front != FrontWindow::Main || s.playing) return std::nullopt;
    if (header == QLatin1String(row.checkValue)) return true;
    if (s.ringToneMode) return false;
    return std::nullopt;
}

}  // namespace

// The name is built from name alone, never from index, so all members of an array map to one
// handler. Every mSize row gives "_mSize_Action", and the index reaches the handler as its
// argument.
QString MenuCommand::handlerName() const {
    return QLatin1Char('_') + QLatin1String(name) + QLatin1String("_Action");
}

// A single item (index -1) uses its bare name. A member appends its index in parentheses, so
// "tutor" with index 11 gives "tutor(11)".
QString MenuCommand::objectName() const {
    if (index < 0) return QLatin1String(name);
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// A function-local static: it is built on the first call only, and the returned reference and the
// row addresses stay the same after that.
const std::vector<MenuCommand> &menuCommands() {
    static const std::vector<MenuCommand> table = makeTable();
    return table;
}

// A linear scan that must match both name and index. ("mSize", 2) finds a row, but ("mSize") with
// the default -1 gives null, because no mSize row has index -1. A single item is found only with
// -1.
const MenuCommand *findMenuCommand(const QString &name, int index) {
    for (const auto &r : menuCommands())
        if (name == QLatin1String(r.name) && r.index == index) return &r;
    return nullptr;
}

// main and idle are computed once for all cases. idle needs the main window in front, so every
// case built on it is false while another window is in front.
bool enabledIn(const MenuCommand &row, const MenuState &s) {
    const bool main = s.front == FrontWindow::Main;
    const bool idle = main && !s.playing;
    switch (row.when) {
        case W::Never:
            return false;
        case W::Always:
            return true;
        case W::MainFront:
            return main;
        case W::MainIdle:
            return idle;
        // CloseWindow is true for the main window and for a window that closes itself; it is false
        // only for Other.
        case W::CloseWindow:
            return s.front != FrontWindow::Other;
        case W::NoUnsavedChanges:
            // A new song would be pulled from under the player: New and Open wait for the stop.
            return idle && !s.textChanged;
        case W::UnsavedChanges:
            return idle && s.textChanged;
        case W::ScoreNotEmpty:
            return idle && !s.scoreEmpty;
        case W::FindNext:
            return idle && !s.scoreEmpty && s.findWindowOpen;
        case W::ScoreHasComma:
            return idle && s.scoreHasComma;
        case W::SelectAll:
            // The song-name field counts only while it is shown.
            if (s.titleSelected && s.titleVisible) return main && !s.titleEmpty;
            // Otherwise the selection is in the score, or the title field is hidden. The item is
            // enabled when the score has text, even during playback.
            return main && !s.scoreEmpty;
        case W::RingToneIdle:
            return idle && s.ringToneMode;
        case W::CutPaste:
            // The score and the song name do not change while a song plays.
            return main ? !s.playing : s.textFocus;
        case W::TextFocus:
            return s.textFocus;
        // With the main window playing and a field focused this gives false; with another window's
        // field focused it gives true.
        case W::EditFocus:
            return s.textFocus && !(main && s.playing);
        // The check is recursive: a child that is itself AnyChild is tested through its own
        // children. A child here is any row whose menu equals this row's name.
        case W::AnyChild:
            for (const auto &r : menuCommands())
                if (QLatin1String(r.menu) == QLatin1String(row.name) && enabledIn(r, s)) return true;
            return false;
    }
    // Reached only when the when field holds a value outside the enum's listed cases.
    return false;
}

// No value means the mark is left alone; true or false sets it.
std::optional<bool> checkedIn(const MenuCommand &row, const MenuState &s) {
    switch (row.checkBy) {
        case CheckBy::None:
            return std::nullopt;
        case CheckBy::TextSize:
            if (s.front != FrontWindow::Main) return std::nullopt;
            // A sizeInUse of 14 gives "14", so mSize(3) gets true and the other sizes false.
            return QString::number(s.sizeInUse) == QLatin1String(row.checkValue);
        case CheckBy::Duration:
            return headerCheck(row, s, s.durationHeader);
        case CheckBy::Octave:
            return headerCheck(row, s, s.octaveHeader);
    }
    return std::nullopt;
}
