// The main window: the score field, the piano keyboard, the score settings, the tool buttons, the
// status line, the timers and the player control, all made from layout records.
#pragma once

#include <QString>
#include <map>
#include <memory>

#include "mainwindow/layoutbuilder.h"
#include "platform/modetimer.h"
#include "platform/widgets.h"

class mPlayer;
class PlayChain;
class QPainter;

class mainWin : public sonaro::Window {
    Q_OBJECT
  public:
    // The one main window, made on first reference.
    static mainWin *instance();
    // Whether the main window exists now (without making it).
    static bool exists();
    ~mainWin() override;

    // ---- controls, reached by name (and index) ----
    sonaro::StaticText *Label(int i) const { return findAs<sonaro::StaticText>(QStringLiteral("Label"), i); }
    sonaro::StaticText *Statics(int i) const {
        return findAs<sonaro::StaticText>(QStringLiteral("Statics"), i);
    }
    sonaro::Rectangle *can(int i) const { return findAs<sonaro::Rectangle>(QStringLiteral("can"), i); }
    sonaro::RadioButton *targetBtn(int i) const {
        return findAs<sonaro::RadioButton>(QStringLiteral("targetBtn"), i);
    }
    sonaro::Canvas *canvas(const char *name) const { return findAs<sonaro::Canvas>(QLatin1String(name)); }
    sonaro::PopupMenu *popup(const char *name) const {
        return findAs<sonaro::PopupMenu>(QLatin1String(name));
    }
    sonaro::ModeTimer *timer(const char *name) const {
        return findAs<sonaro::ModeTimer>(QLatin1String(name));
    }
    sonaro::EditField *EditField1() const { return findAs<sonaro::EditField>(QStringLiteral("EditField1")); }
    sonaro::EditField *TitleFld() const { return findAs<sonaro::EditField>(QStringLiteral("TitleFld")); }
    sonaro::Slider *VolSlider() const { return findAs<sonaro::Slider>(QStringLiteral("VolSlider")); }
    sonaro::Slider *tempoSlider() const { return findAs<sonaro::Slider>(QStringLiteral("tempoSlider")); }
    sonaro::CheckBox *debugBox() const { return findAs<sonaro::CheckBox>(QStringLiteral("debugBox")); }
    sonaro::CheckBox *helperBox() const { return findAs<sonaro::CheckBox>(QStringLiteral("helperBox")); }
    sonaro::BevelButton *PlayBtn() const { return findAs<sonaro::BevelButton>(QStringLiteral("PlayBtn")); }
    sonaro::BevelButton *colorBtn() const { return findAs<sonaro::BevelButton>(QStringLiteral("colorBtn")); }
    sonaro::BevelButton *DebugMenu() const {
        return findAs<sonaro::BevelButton>(QStringLiteral("DebugMenu"));
    }
    sonaro::StaticText *ResultFld() const { return findAs<sonaro::StaticText>(QStringLiteral("ResultFld")); }
    mPlayer &thePlayer() const { return *player_; }
    // From Play to sound: the checks, the song text, the parse, playback and the debugger.
    PlayChain &playChain() const { return *chain_; }

    // ---- window properties shared with the other parts of the program ----
    QString theContent, theFileName, document;
    bool textChanged = false, saving = false, saveAsText = false;
    int saveFormat = 0, sizeInUse = 12, whichNote = 0;
    bool objEntered = false, blockMouseUp = false, blackClr = false, titleSelected = false, isZeta = false;
    bool volDefaultModify = false, tempoDefaultModify = false, instrDefaultModify = false;
    int editW = 0, previousVol = 0, previousTempo = 0, prevInstr = 0, previousInstr = 0;

    // ---- helpers other parts call ----
    void enableDisable(bool enable);
    void showSheet(const QString &message, const QString &explanation, int icon);
    void setHeadersVis(bool show);
    void closeTutorial();
    QString findAudacity();
    void resetCan();
    void setGrey(int key);
    void dehighlighAll();
    void forceDehighlight();
    void setBtnCaptions();
    void addDrumKit(sonaro::PopupMenu *p);
    bool checkStart();
    void doPlay();
    void textColoring();
    void setNoteBarResult();
    void ringMsg();
    static int setTempo(int tempo);
    static int setDebugPeriod(int menuValue);
    // Paints a tool button's face; the face is kept, so any later repaint shows the same face.
    void toggleClr(sonaro::Canvas *c, sonaro::Rgb fill, const QString &caption);
    // The fill of a tool button's face (its state, as the pixel at (8, 8) shows it).
    sonaro::Rgb faceColor(const sonaro::Canvas *c) const;
    QString faceCaption(const sonaro::Canvas *c) const;
    bool scoreEmpty() const;

    // ---- texts of the window (key "mainWin." and the name, English default) ----
    static QString kBaseNoteP();
    static QString kBasePopTag();
    static QString kInsVol();
    static QString kInsTempo();
    static QString kInsertDifferent();
    static QString kSongName();
    static QString kItRefers();
    static QString kTagRefer();
    static QString kTagOctave();
    static QString kkCrot();
    static QString kkQuaver();
    static QString kPlayTag();
    static QString kClrTag();
    static QString kDontUnder();
    static QString kDebugger();
    static QString kDebugTag();
    static QString kToStop();
    static QString kUsual();
    static QString kSetHere();
    static QString kStartTempo();
    static QString kSelectHere();
    static QString kAllowMod();
    static QString kEnableBase();
    static QString kDrumKit();
    static QString kTableDur();
    static QString kShift();
    static QString kApple();
    static QString kAppleOpt();
    static QString kNoKey();
    static QString kOptKey();
    static QString kCtrlKey();
    static QString kOptCtrl();
    static QString kAppleCtrl();
    static QString kInsBar();
    static QString kBarTag();
    static QString kPauseTag();
    static QString kInsPause();
    static QString kChordZ();
    static QString kChordsOn();
    static QString kExtraKeys();
    static QString kNormal();
    static QString kSlow();
    static QString kSlower();

    // The controls in creation order, as data (used to build the window; tests read it too).
    static std::vector<sonaro::ControlSpec> layoutSpecs();
    // The four runs of controls that _CreateControls0 to _CreateControls3 make.
    static std::vector<sonaro::ControlSpec> layoutPart0();
    static std::vector<sonaro::ControlSpec> layoutPart1();
    static std::vector<sonaro::ControlSpec> layoutPart2();
    static std::vector<sonaro::ControlSpec> layoutPart3();
    // Binding names that could not be made when the window was built (empty when all were).
    const QStringList &unboundNames() const { return unbound_; }

  protected:
    void resized() override;
    void closeEvent(QCloseEvent *e) override;

  private:
    mainWin();
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    void _CreateControls3();
    void build(const std::vector<sonaro::ControlSpec> &specs);
    void AddMenuHandlers();
    sonaro::HandlerTable handlerTable();
    void drawFace(QPainter &g, const sonaro::Control &c);

    std::unique_ptr<mPlayer> player_;
    std::unique_ptr<PlayChain> chain_;
    bool closeAfterPlay_ = false;
    struct Face {
        sonaro::Rgb fill;
        QString caption;
    };
    std::map<const sonaro::Control *, Face> faces_;
    QStringList unbound_;
    sonaro::HandlerTable handlers_;
};
