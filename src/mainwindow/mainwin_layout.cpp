// The main window's controls as data: one layout record per control, in creation order.
#include "app/pictures.h"
#include "app/tidbits.h"
#include "mainwindow/mainwin.h"

using sonaro::ControlSpec;
using sonaro::controlSpec;
using sonaro::kNoIndex;
using sonaro::RecordWriter;

namespace {

using Events = std::vector<std::pair<const char *, const char *>>;

// The entries every visible control's record begins with.
RecordWriter place(const char *name, int index, int l, int t, int w, int h) {
    // Each visible control's record starts with name, index and geometry in this order; the other
    // helpers add their entries after these.
    RecordWriter r;
    r.s("Name", QString::fromLatin1(name))
        .i("Index", index)
        .i("Left", l)
        .i("Top", t)
        .i("Width", w)
        .i("Height", h);
    return r;
}

// Most of the window's texts are in the small system font.
RecordWriter textDefaults(RecordWriter r, const char *font = "smallSystem", int size = 0, bool bold = false) {
    // The default is smallSystem at size 0, not bold; callers pass other fonts, such as System or
    // Times New Roman 12 bold.
    return sonaro::withFont(std::move(r), font, size, bold);
}

QByteArray timerRecord(const char *name, int period) {
    RecordWriter r;
    // Each timer starts in mode 0; resized() and setBtnCaptions() later set mode 1 on TimerResize
    // and TimerBtnEnable.
    r.s("Name", QString::fromLatin1(name)).i("Index", kNoIndex).i("Period", period).i("Mode", 0);
    return r;
}

// A caption of the Label array: white copy or black copy, text from a constant or the record.
ControlSpec label(int index, const char *name, int l, int t, int w, int h,
                  std::function<void(RecordWriter &)> more, std::function<QString()> text = {},
                  std::function<QString()> help = {}) {
    // The caller's extra entries are added after the font defaults, and every label binds its Open
    // event to Label_Open.
    RecordWriter r = textDefaults(place(name, index, l, t, w, h));
    if (more) more(r);
    ControlSpec s = controlSpec("Label", name, index, r, {{"Open", "Label_Open"}});
    s.caption = std::move(text);
    s.helpTag = std::move(help);
    return s;
}

ControlSpec canvasSpec(const char *name, int l, int t, int w, int h,
                       std::function<const sonaro::Picture *()> pic, std::function<QString()> help,
                       std::function<void(RecordWriter &)> more = {}, Events ev = {}) {
    RecordWriter r = place(name, kNoIndex, l, t, w, h);
    if (more) more(r);
    // Canvases have no index; the picture and help text are stored as getters, not evaluated here.
    ControlSpec s = controlSpec("Canvas", name, kNoIndex, r, std::move(ev));
    s.picture = std::move(pic);
    s.helpTag = std::move(help);
    return s;
}

// Key-name labels: the left edges, by octave row and pitch class.
const int kStaticsLeft[6][12] = {{108, 117, 125, 134, 140, 157, 165, 172, 182, 188, 198, 204},
                                 {220, 228, 237, 246, 252, 268, 275, 283, 291, 300, 310, 316},
                                 {333, 340, 349, 357, 364, 380, 388, 396, 404, 412, 421, 428},
                                 {444, 452, 461, 469, 477, 493, 500, 509, 516, 525, 534, 541},
                                 {556, 564, 573, 581, 589, 605, 612, 621, 628, 637, 645, 652},
                                 {669, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
const char *const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Pitch classes 1, 3, 6, 8 and 10 (C#, D#, F#, G#, A#) are the black keys; for example 37 % 12 =
// 1, so 37 is black.
bool isBlack(int i) {
    const int pc = i % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

// Black keys' labels sit at top 68 and are 15 wide, white keys' at top 150 and 14 wide. Example:
// key 37 gets left 452, top 68 and the text "C#".
ControlSpec statics(int i) {
    const bool black = isBlack(i);
    RecordWriter r =
        textDefaults(place("Statics", i, kStaticsLeft[i / 12][i % 12], black ? 68 : 150, black ? 15 : 14, 14),
                     "Times New Roman", 12, true);
    r.s("Text", QString::fromLatin1(kNoteNames[i % 12])).i("TextAlign", 1);
    return controlSpec("Statics", "Statics", i, r,
                       {{"MouseUp", "Statics_MouseUp"},
                        {"MouseExit", "Statics_MouseExit"},
                        {"MouseEnter", "Statics_MouseEnter"},
                        {"MouseDown", "Statics_MouseDown"}});
}

// Piano key i: white keys 16 pixels apart from 107, black keys 10 right of the white key below.
ControlSpec key(int i) {
    // whiteStep[pc] counts the white keys below pitch class pc in its octave.
    static const int whiteStep[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    const bool black = isBlack(i);
    // Example: key 37 gives 7*3 + whiteStep[1] = 21 white keys below, so left = 107 + 16*21 + 10 =
    // 453, a 13x44 black key; key 36 gives left 443, a 17x68 white key.
    const int whiteBelow = 7 * (i / 12) + whiteStep[i % 12];
    const int left = 107 + 16 * whiteBelow + (black ? 10 : 0);
    // The heights 68 and 44 are what resetCan separates with its 60-pixel test.
    RecordWriter r = place("can", i, left, 82, black ? 13 : 17, black ? 44 : 68);
    r.c("FillColor", black ? 0x000000 : 0xFFFFFF)
        .c("TopLeftColor", 0)
        .c("BottomRightColor", 0)
        .i("BorderWidth", 1);
    r.b("TabStop", true);
    return controlSpec("can", "can", i, r,
                       {{"MouseDown", "can_MouseDown"}, {"MouseUp", "can_MouseUp"}, {"Open", "can_Open"}});
}

// One line of the duration table, 154x14, placed inside GroupBox1.
ControlSpec durationRow(int index, int l, int t, std::function<QString()> text) {
    return label(
        index, "Label", l, t, 154, 14,
        [](RecordWriter &r) { r.s("TextFont", "smallsystem").s("InitialParent", "GroupBox1"); },
        std::move(text));
}

// An 18-pixel-high canvas with no picture; only the EraseBackground flag differs between the tool
// buttons.
ControlSpec toolButton(const char *name, int l, int t, int w, bool erase, std::function<QString()> help,
                       Events ev) {
    return canvasSpec(
        name, l, t, w, 18, {}, std::move(help), [erase](RecordWriter &r) { r.b("EraseBackground", erase); },
        std::move(ev));
}

RecordWriter bevel(const char *name, int l, int t, int w, int h, int bevelKind, bool lockBottom) {
    // Bevel buttons start disabled, in the System font, with no menu and without taking focus.
    RecordWriter r = textDefaults(place(name, kNoIndex, l, t, w, h), "System");
    r.b("Enabled", false)
        .b("LockBottom", lockBottom)
        .i("ButtonType", 0)
        .i("Bevel", bevelKind)
        .i("HasMenu", 0);
    r.i("MenuValue", 0).b("Value", false).i("CaptionAlign", 3).i("CaptionPlacement", 1).i("CaptionDelta", 0);
    r.i("IconAlign", 1).i("IconDX", 0).i("IconDY", 0).b("AcceptFocus", false);
    return r;
}

ControlSpec popupSpec(const char *name, int l, int t, int w, int h, bool enabled, bool autoDeactivate,
                      bool inStrip, Events ev) {
    RecordWriter r = textDefaults(place(name, kNoIndex, l, t, w, h));
    r.b("Enabled", enabled).b("AutoDeactivate", autoDeactivate).i("ListIndex", 0).s("InitialValue", "");
    // Strip popups are children of Canvas7, so they move with it when setHeadersVis shifts the
    // strip.
    if (inStrip) r.s("InitialParent", "Canvas7");
    return controlSpec("PopupMenu", name, kNoIndex, r, std::move(ev));
}

ControlSpec slider(const char *name, int l, int t, int w, int mn, int mx, Events ev) {
    RecordWriter r = place(name, kNoIndex, l, t, w, 16);
    // The record's Value of 0 lies below both minimums (VolSlider 10, tempoSlider 30); which value
    // the slider then shows depends on the builder.
    r.i("Minimum", mn)
        .i("Maximum", mx)
        .i("Value", 0)
        .i("LineStep", 1)
        .i("PageStep", 10)
        .b("LiveScroll", true);
    return controlSpec("Slider", name, kNoIndex, r, std::move(ev));
}

ControlSpec timerSpec(const char *name, int period, const char *handler) {
    Events ev;
    // A null handler gives a timer with no Action binding.
    if (handler) ev.emplace_back("Action", handler);
    return controlSpec("Timer", name, kNoIndex, timerRecord(name, period), ev);
}

}  // namespace

// Steps 1 to 50.
std::vector<ControlSpec> mainWin::layoutPart0() {
    std::vector<ControlSpec> v;
    // Parents a control to Canvas7, the strip that holds the base and insert popups.
    const auto strip = [](RecordWriter &r) { r.s("InitialParent", "Canvas7"); };
    v.push_back(
        canvasSpec("Canvas7", 5, 182, 694, 37, {}, {}, [](RecordWriter &r) { r.b("UseFocusRing", true); }));
    v.push_back(popupSpec(
        "BasePop", 86, 191, 76, 20, true, false, true,
        {{"MouseDown", "BasePop_MouseDown"}, {"Open", "BasePop_Open"}, {"Change", "BasePop_Change"}}));
    v.push_back(popupSpec("volPop", 229, 191, 65, 20, false, false, true,
                          {{"MouseExit", "volPop_MouseExit"},
                           {"MouseEnter", "volPop_MouseEnter"},
                           {"MouseDown", "volPop_MouseDown"},
                           {"Change", "volPop_Change"}}));
    v.push_back(popupSpec("tempoPop", 365, 191, 65, 20, false, false, true,
                          {{"MouseExit", "tempoPop_MouseExit"},
                           {"MouseEnter", "tempoPop_MouseEnter"},
                           {"MouseDown", "tempoPop_MouseDown"},
                           {"Change", "tempoPop_Change"}}));
    v.push_back(popupSpec("instrPop", 513, 191, 160, 22, false, true, true,
                          {{"MouseEnter", "instrPop_MouseEnter"},
                           {"MouseExit", "instrPop_MouseExit"},
                           {"MouseDown", "instrPop_MouseDown"},
                           {"Change", "instrPop_Change"}}));
    // Labels 20 (white, at 20,191) and 12 (black, at 19,190) are one-pixel-offset copies of the
    // same caption; only 12 carries the help tag.
    v.push_back(label(
        20, "Label", 20, 191, 66, 20,
        [&](RecordWriter &r) {
            r.b("Bold", true).c("TextColor", 0xFFFFFF).i("TextAlign", 2);
            strip(r);
        },
        &mainWin::kBaseNoteP));
    v.push_back(label(
        12, "Label", 19, 190, 66, 20,
        [&](RecordWriter &r) {
            r.b("Bold", true).i("TextAlign", 2);
            strip(r);
        },
        &mainWin::kBaseNoteP, &mainWin::kBasePopTag));
    // Canvas2, 8 and 9 start with their disabled pictures; enableDisable swaps in the normal ones
    // when the score allows inserting.
    v.push_back(canvasSpec("Canvas2", 218, 195, 12, 14, &speakerOffDisabled, &mainWin::kInsVol, strip));
    v.push_back(
        canvasSpec("Canvas8", 348, 191, 13, 18, &metroDisabled, &mainWin::kInsTempo, [&](RecordWriter &r) {
            r.b("Enabled", false);
            strip(r);
        }));
    v.push_back(canvasSpec("Canvas9", 482, 192, 26, 17, &keybrdDisabled, &mainWin::kInsertDifferent,
                           [&](RecordWriter &r) {
                               r.b("Enabled", false);
                               strip(r);
                           }));
    {
        RecordWriter r = textDefaults(place("GroupBox2", kNoIndex, 208, 186, 476, 29), "System");
        r.s("Caption", "").s("InitialParent", "Canvas7");
        v.push_back(controlSpec("GroupBox", "GroupBox2", kNoIndex, r));
    }
    {
        // The Play button: 29x29 at the bottom right, bevel kind 6, locked to the bottom edge;
        // setPlayState swaps its icon.
        ControlSpec s = controlSpec(
            "BevelButton", "PlayBtn", kNoIndex, bevel("PlayBtn", 657, 445, 29, 29, 6, true),
            {{"MouseDown", "PlayBtn_MouseDown"}, {"Open", "PlayBtn_Open"}, {"Action", "PlayBtn_Action"}});
        s.picture = &theStartBtn;
        s.helpTag = &mainWin::kPlayTag;
        v.push_back(s);
    }
    // Volume runs from 10 to 127 and tempo from 30 to 190; the constructor copies the current
    // values into labels 26 and 1.
    v.push_back(slider("VolSlider", 31, 21, 150, 10, 127,
                       {{"MouseDown", "VolSlider_MouseDown"}, {"ValueChanged", "VolSlider_ValueChanged"}}));
    v.push_back(
        slider("tempoSlider", 262, 21, 180, 30, 190,
               {{"MouseDown", "tempoSlider_MouseDown"}, {"ValueChanged", "tempoSlider_ValueChanged"}}));
    v.push_back(popupSpec("instrumPop", 523, 16, 160, 22, true, true, false,
                          {{"MouseDown", "instrumPop_MouseDown"},
                           {"Open", "instrumPop_Open"},
                           {"Change", "instrumPop_Change"}}));
    // Two radio buttons: index 0 at left 16 and 57 wide, index 1 at left 80 and 135 wide.
    // enableDisable unlocks the chord and bar tools for 0 and BasePop for 1.
    for (int i = 0; i < 2; ++i) {
        RecordWriter r = textDefaults(place("targetBtn", i, i == 0 ? 16 : 80, 48, i == 0 ? 57 : 135, 20));
        r.b("Value", false);
        ControlSpec s = controlSpec("targetBtn", "targetBtn", i, r,
                                    {{"Open", "targetBtn_Open"},
                                     {"MouseDown", "targetBtn_MouseDown"},
                                     {"Action", "targetBtn_Action"}});
        s.helpTag = i == 0 ? &mainWin::kAllowMod : &mainWin::kEnableBase;
        s.caption = i == 0 ? &tidbits::kMusic : &tidbits::kCellR;
        v.push_back(s);
    }
    {
        RecordWriter r = textDefaults(place("helperBox", kNoIndex, 16, 429, 147, 16));
        r.b("Value", false).i("State", 0);
        ControlSpec s = controlSpec("CheckBox", "helperBox", kNoIndex, r,
                                    {{"MouseDown", "helperBox_MouseDown"}, {"Action", "helperBox_Action"}});
        s.caption = &mainWin::kDontUnder;
        v.push_back(s);
    }
    {
        ControlSpec s =
            controlSpec("BevelButton", "colorBtn", kNoIndex, bevel("colorBtn", 208, 444, 33, 18, 0, true),
                        {{"Action", "colorBtn_Action"}});
        s.picture = &safeClrs;
        s.helpTag = &mainWin::kClrTag;
        v.push_back(s);
    }
    {
        RecordWriter r = textDefaults(place("debugBox", kNoIndex, 530, 451, 60, 16));
        r.b("LockBottom", true).b("Value", false).i("State", 0);
        ControlSpec s = controlSpec(
            "CheckBox", "debugBox", kNoIndex, r,
            {{"MouseDown", "debugBox_MouseDown"}, {"Open", "debugBox_Open"}, {"Action", "debugBox_Action"}});
        s.helpTag = &mainWin::kDebugTag;
        s.caption = &mainWin::kDebugger;
        v.push_back(s);
    }
    // The score flag decides between the score field (multiline, styled, tabs, unlimited text,
    // enabled, locked to all four edges so it grows with the window) and a single-line field
    // limited to 10 characters that starts disabled.
    const auto field = [](const char *name, int l, int t, int w, int h, bool score) {
        RecordWriter r = textDefaults(place(name, kNoIndex, l, t, w, h));
        r.s("Text", "")
            .b("Multiline", score)
            .b("Styled", score)
            .b("ScrollbarVertical", true)
            .b("ScrollbarHorizontal", false);
        r.b("Border", true)
            .b("AcceptTabs", score)
            .i("LimitText", score ? 0 : 10)
            .b("ReadOnly", false)
            .b("Password", false);
        r.i("Alignment", 0)
            .s("Mask", "")
            .s("Format", "")
            .b("UseFocusRing", false)
            .c("BackColor", 0xFFFFFF)
            .c("TextColor", 0);
        r.b("Enabled", score).b("AutoDeactivate", score).b("TabStop", true);
        if (score) r.b("LockLeft", true).b("LockTop", true).b("LockRight", true).b("LockBottom", true);
        return r;
    };
    v.push_back(controlSpec("EditField", "EditField1", kNoIndex,
                            field("EditField1", 208, 241, 476, 201, true),
                            {{"TextChange", "EditField1_TextChange"},
                             {"GotFocus", "EditField1_GotFocus"},
                             {"MouseDown", "EditField1_MouseDown"},
                             {"SelChange", "EditField1_SelChange"},
                             {"KeyDown", "EditField1_KeyDown"},
                             {"Open", "EditField1_Open"}}));
    {
        ControlSpec s =
            controlSpec("EditField", "TitleFld", kNoIndex, field("TitleFld", 281, 218, 75, 20, false),
                        {{"TextChange", "TitleFld_TextChange"},
                         {"MouseDown", "TitleFld_MouseDown"},
                         {"Open", "TitleFld_Open"},
                         {"SelChange", "TitleFld_SelChange"},
                         {"KeyDown", "TitleFld_KeyDown"}});
        s.helpTag = &mainWin::kItRefers;
        v.push_back(s);
    }
    // Label 16 is the white copy of status label 15, one pixel lower; both get their text in
    // enableDisable.
    v.push_back(label(16, "label", 205, 467, 480, 20, [](RecordWriter &r) {
        r.b("LockBottom", true).c("TextColor", 0xFFFFFF).i("TextAlign", 1);
    }));
    // The statics for keys 0 to 60 are each made once across layoutPart0 and layoutPart1, though
    // not in key order.
    for (int i = 33; i <= 57; ++i) v.push_back(statics(i));
    v.push_back(statics(59));
    v.push_back(statics(60));

    return v;
}

// Steps 51 to 99, with Timer2 beside TimerDebug.
std::vector<ControlSpec> mainWin::layoutPart1() {
    std::vector<ControlSpec> v;
    v.push_back(statics(58));
    v.push_back(label(
        5, "Label", 209, 219, 70, 20,
        [](RecordWriter &r) { r.b("Bold", true).b("AutoDeactivate", false).c("TextColor", 0xFFFFFF); },
        &mainWin::kSongName));
    v.push_back(label(
        0, "Label", 208, 218, 72, 20, [](RecordWriter &r) { r.b("Bold", true); }, &mainWin::kSongName));
    for (int i = 21; i <= 32; ++i) v.push_back(statics(i));
    for (int i = 9; i <= 20; ++i) v.push_back(statics(i));
    for (int i = 0; i <= 8; ++i) v.push_back(statics(i));
    // Label 1 shows the tempo value; the constructor replaces "NNNN" with the slider's value.
    v.push_back(
        label(1, "Label", 333, 7, 35, 15, [](RecordWriter &r) { r.s("Text", "NNNN").i("TextAlign", 1); }));
    v.push_back(label(13, "Label", 257, 37, 181, 16,
                      [](RecordWriter &r) { r.s("Text", "Largo Andante Allegro Presto"); }));
    v.push_back(canvasSpec("Canvas3", 20, 21, 12, 14, &speakerOff, &mainWin::kSetHere));
    v.push_back(canvasSpec("Canvas4", 186, 21, 12, 14, &speakerOn, &mainWin::kSetHere));
    v.push_back(timerSpec("TimerDebug", 1000, "TimerDebug_Action"));
    // Timer2 belongs to the window but nothing starts it.
    v.push_back(timerSpec("Timer2", 100, nullptr));
    {
        RecordWriter r =
            textDefaults(place("GroupBox1", kNoIndex, 18, 227, 185, 197), "smallSystem", 0, true);
        ControlSpec s = controlSpec("GroupBox", "GroupBox1", kNoIndex, r);
        s.caption = &mainWin::kTableDur;
        v.push_back(s);
    }
    // Duration-table rows are not in top-to-bottom order; their tops run 245 to 406 once
    // layoutPart2's rows 6 and 7 are included.
    v.push_back(durationRow(2, 46, 406, &mainWin::kShift));
    v.push_back(durationRow(8, 47, 289, &mainWin::kNoKey));
    v.push_back(durationRow(9, 47, 312, &mainWin::kOptKey));
    v.push_back(durationRow(10, 47, 335, &mainWin::kCtrlKey));
    v.push_back(durationRow(17, 47, 358, &mainWin::kOptCtrl));
    v.push_back(durationRow(11, 47, 385, &mainWin::kAppleCtrl));
    // The picture column beside the duration rows, also inside GroupBox1.
    v.push_back(canvasSpec("Canvas1", 22, 249, 20, 168, &newNotes, {},
                           [](RecordWriter &r) { r.b("TabStop", true).s("InitialParent", "GroupBox1"); }));

    return v;
}

// Steps 100 to 149.
std::vector<ControlSpec> mainWin::layoutPart2() {
    std::vector<ControlSpec> v;
    v.push_back(durationRow(6, 47, 245, &mainWin::kApple));
    v.push_back(durationRow(7, 47, 267, &mainWin::kAppleOpt));
    v.push_back(label(15, "label", 205, 466, 480, 20,
                      [](RecordWriter &r) { r.b("LockBottom", true).i("TextAlign", 1); }));
    v.push_back(timerSpec("TimerTempo", 100, "TimerTempo_Action"));
    v.push_back(timerSpec("Timer4", 100, "Timer4_Action"));
    // The shortest timer; its action restores the score field's width after resized() widens it.
    v.push_back(timerSpec("TimerResize", 10, "TimerResize_Action"));
    const auto white = [](RecordWriter &r) {
        r.b("Bold", true).b("AutoDeactivate", false).c("TextColor", 0xFFFFFF);
    };
    // Labels 14/21 and 22/23 are the white and black copies of "d=" and "o=5"; only the black ones
    // carry help tags, and setHeadersVis hides all four.
    v.push_back(label(14, "Label", 370, 219, 30, 20, [&](RecordWriter &r) {
        white(r);
        r.s("Text", "d=");
    }));
    v.push_back(label(
        21, "Label", 369, 218, 30, 20, [](RecordWriter &r) { r.b("Bold", true).s("Text", "d="); }, {},
        &mainWin::kTagRefer));
    v.push_back(label(22, "Label", 407, 219, 40, 20, [&](RecordWriter &r) {
        white(r);
        r.s("Text", "o=5");
    }));
    v.push_back(label(
        23, "Label", 406, 218, 40, 20, [](RecordWriter &r) { r.b("Bold", true).s("Text", "o=5"); }, {},
        &mainWin::kTagOctave));
    v.push_back(timerSpec("TimerChord", 100, "TimerChord_Action"));
    // Label 26 shows the volume value; the constructor replaces "NNNN" with VolSlider's value.
    v.push_back(
        label(26, "Label", 85, 7, 46, 15, [](RecordWriter &r) { r.s("Text", "NNNN").i("TextAlign", 1); }));
    v.push_back(timerSpec("TimerTest", 100, "TimerTest_Action"));
    v.push_back(canvasSpec("Canvas10", 245, 16, 13, 18, &metro, &mainWin::kStartTempo));
    v.push_back(canvasSpec("Canvas11", 492, 17, 26, 17, &keybrd, &mainWin::kSelectHere));
    {
        RecordWriter r = textDefaults(place("ResultFld", kNoIndex, 342, 441, 199, 16));
        // Red, bottom-locked result line, starting with the text "Label:".
        r.b("LockBottom", true).c("TextColor", 0xFF0000).i("TextAlign", 1).s("Text", "Label:");
        v.push_back(controlSpec("StaticText", "ResultFld", kNoIndex, r));
    }
    v.push_back(timerSpec("TimerResult", 100, "TimerResult_Action"));
    // The tool buttons stack at left 19 and are 81 wide; pauseBtn spans 578 to the right of
    // BarBtn.
    v.push_back(toolButton(
        "testBtn", 19, 82, 81, false, {},
        {{"Paint", "testBtn_Paint"}, {"MouseUp", "testBtn_MouseUp"}, {"MouseDown", "testBtn_MouseDown"}}));
    v.push_back(toolButton("jollyRect", 19, 107, 81, true, {},
                           {{"Paint", "jollyRect_Paint"},
                            {"MouseDown", "jollyRect_MouseDown"},
                            {"MouseUp", "jollyRect_MouseUp"}}));
    v.push_back(toolButton("ChordBtn", 19, 132, 81, false, {},
                           {{"Paint", "ChordBtn_Paint"},
                            {"MouseEnter", "ChordBtn_MouseEnter"},
                            {"MouseUp", "ChordBtn_MouseUp"},
                            {"MouseDown", "ChordBtn_MouseDown"}}));
    v.push_back(toolButton(
        "BarBtn", 19, 164, 81, false, &mainWin::kBarTag,
        {{"Paint", "BarBtn_Paint"}, {"MouseDown", "BarBtn_MouseDown"}, {"MouseUp", "BarBtn_MouseUp"}}));
    v.push_back(toolButton(
        "pauseBtn", 106, 164, 578, false, &mainWin::kPauseTag,
        {{"Paint", "pauseBtn_Paint"}, {"MouseDown", "pauseBtn_MouseDown"}, {"MouseUp", "pauseBtn_MouseUp"}}));
    {
        // A record with no geometry; build's extra factory turns the mPlayer class into the
        // control that forwards instrument values to the player.
        RecordWriter r;
        r.s("Name", "thePlayer").i("Index", kNoIndex).i("Instrument", 1);
        v.push_back(controlSpec("mPlayer", "thePlayer", kNoIndex, r));
    }
    v.push_back(canvasSpec("ringCanvas", 420, 54, 255, 24, {}, {}, {}, {{"Paint", "ringCanvas_Paint"}}));
    v.push_back(timerSpec("TimerBtnEnable", 100, "TimerBtnEnable_Action"));
    // Together with layoutPart3's list this makes each key 0 to 60 exactly once, which resetCan
    // needs when it walks can(0) to can(60).
    for (int i :
         {0, 2, 4, 3, 5, 7, 9, 12, 14, 16, 17, 19, 21, 23, 24, 26, 28, 29, 31, 33, 59, 57, 55, 53, 52})
        v.push_back(key(i));

    return v;
}

// Steps 150 to 187.
std::vector<ControlSpec> mainWin::layoutPart3() {
    std::vector<ControlSpec> v;
    for (int i : {50, 48, 47, 45, 43, 41, 40, 38, 36, 35, 60, 6,  8,  11, 10, 22, 20, 18,
                  15, 13, 34, 32, 30, 27, 25, 46, 44, 42, 39, 37, 58, 56, 54, 51, 49, 1})
        v.push_back(key(i));
    v.push_back(timerSpec("TimerForceRefr", 250, "TimerForceRefr_Action"));
    {
        // The debugger's speed button has a menu, starts disabled and shows kNormal as its
        // caption.
        RecordWriter r = textDefaults(place("DebugMenu", kNoIndex, 591, 450, 60, 18));
        r.b("Enabled", false)
            .b("LockBottom", true)
            .i("ButtonType", 0)
            .i("Bevel", 0)
            .i("HasMenu", 1)
            .i("MenuValue", 0);
        r.b("Value", false)
            .i("IconAlign", 0)
            .i("IconDX", 0)
            .i("IconDY", 0)
            .i("CaptionAlign", 0)
            .i("CaptionDelta", 4);
        r.i("CaptionPlacement", 1).b("AcceptFocus", false).b("TabStop", true);
        ControlSpec s = controlSpec("BevelButton", "DebugMenu", kNoIndex, r,
                                    {{"Open", "DebugMenu_Open"},
                                     {"MouseDown", "DebugMenu_MouseDown"},
                                     {"Action", "DebugMenu_Action"}});
        s.caption = &mainWin::kNormal;
        v.push_back(s);
    }
    return v;
}

std::vector<ControlSpec> mainWin::layoutSpecs() {
    std::vector<ControlSpec> v;
    // Concatenates the four parts in the order CreateControls builds them, so this is the full
    // creation order.
    for (auto part : {&layoutPart0, &layoutPart1, &layoutPart2, &layoutPart3}) {
        auto specs = part();
        std::move(specs.begin(), specs.end(), std::back_inserter(v));
    }
    return v;
}
