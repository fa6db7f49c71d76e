// The main window: the score field, the piano keyboard, the score settings, the tool buttons, the
// status line, the timers and the player control, all made from layout records.
#pragma once

#include <QString>
#include <memory>

#include "app/menubar1.h"
#include "mainwindow/layoutbuilder.h"
#include "mainwindow/windowfeature.h"
#include "platform/modetimer.h"
#include "platform/widgets.h"

class mPlayer;
class PlayChain;

// Whether a song is under way: played in one run, or stepped through in the debugger. Every
// "may I edit, is it playing" question and the Play button's face read this one value.
enum class PlayState { Idle, Playing, Stepping };

class mainWin : public sonaro::Window, public MenuTarget {
    Q_OBJECT
  public:
    // The one main window, made on first reference.
    static mainWin *instance();
    // Whether the main window exists now (without making it).
    static bool exists();
    ~mainWin() override;

    // Features are wired in from above, once, before the first window is made; every main window
    // made afterwards gets one of each.
    static void addFeature(FeatureFactory factory);
    static bool hasFeatures();
    // The window's feature of a type, null when it was not wired in.
    template <class F>
    F *feature() const {
        for (const auto &f : features_)
            if (auto *p = dynamic_cast<F *>(f.get())) return p;
        return nullptr;
    }
    // Runs a menu command's handler by its name ("_fileOpen_Action"); false when the window has none
    // or the handler passed the command on.
    bool runMenuHandler(const QString &handlerName, int index) override;

    // ---- play state ----
    PlayState playState() const { return playState_; }
    bool playing() const { return playState_ != PlayState::Idle; }
    // A close is being tried: its question about unsaved work, or the save it led to, is up.
    bool closeUnderWay() const { return closeUnderWay_; }
    // Also gives the Play button its face: Stop while stepping, Play otherwise.
    void setPlayState(PlayState s);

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
    int sizeInUse = 12;
    int editW = 0;  // the score field's width, kept for the relayout after a resize
    // The user has worked with the window's controls since the last load: only then does a note or
    // pause written from the piano mark the document modified.
    bool objEntered = false;

    // ---- helpers other parts call ----
    void enableDisable(bool enable);
    void showSheet(const QString &message, const QString &explanation, int icon);
    // A notice that must not hold the window up: a bar across the top of the window, above the
    // content (the window grows by its height, no control is covered), closed by its button. A
    // later notice replaces the text.
    void showNotice(const QString &text);
    QString noticeText() const;
    void setHeadersVis(bool show);
    // A song is about to replace the window's song: the windows that live beside this one only
    // while its song stays (the tutorial loads songs of its own into it) close themselves on
    // songLeaving. The frame itself knows none of them.
    void closeTutorial() { emit songLeaving(); }
    QString findAudacity();
    void resetCan();
    void setGrey(int key);
    void dehighlighAll();
    void forceDehighlight();
    void setBtnCaptions();
    bool checkStart();
    void doPlay();
    void textColoring();
    // Recolours the score's tags and refreshes the status line behind the busy notice.
    void doColoring();
    void setNoteBarResult();
    void ringMsg();
    static int setTempo(int tempo);
    static int setDebugPeriod(int menuValue);
    bool scoreEmpty() const;
    // Whether the score holds a tag letter or a bar mark: the colour button then has work to do.
    static bool scoreHasTags(const QString &score);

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
    static QString kNoSoundHint();
    static QString kReapplyClr();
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
    static QString kNote();
    static QString kBar();
    static QString kSelFile();
    static QString kNoSonaro();
    static QString kSaveYour();
    static QString kEnterName();
    static QString kNextCerca();
    static QString kHoldZ();
    static QString kButTxt();
    static QString kSeeTut();
    static QString kReleaseZ();
    static QString kMsgBasePop();
    static QString kAvoidVol();
    static QString kChangeVol();
    static QString kAvoidTempo();
    static QString kChangeTempo();
    static QString kToAvoid();
    static QString kToChange();
    static QString kDoYouWant();
    static QString kInto();
    static QString kInstrCode();
    static QString kChange();
    static QString kPresentTarget();
    static QString kHoldX();
    static QString kShouldRange();
    static QString kButTxt2();
    static QString kBarIns();
    static QString kMsgChord();
    static QString kAfterAst();
    static QString kInCell();
    static QString kPresent();
    static QString kPlayPart();
    static QString kModifications();
    static QString kError1();
    static QString kError2();
    static QString kVolTemp();
    static QString kVolTemp2();
    static QString kValTempo();
    static QString kValTempo2();
    static QString kValInstr();
    static QString kValInstr2();
    static QString kSaveScore();
    static QString kNoTags();
    static QString kSaveFirst();
    static QString kHexpl();
    static QString kBypassExpl();
    static QString k4ForBase();
    static QString k2forBase();
    static QString kHalfBase();
    static QString k4Base();
    static QString k8Base();
    static QString k8forBase();
    static QString k8KforBase();
    static QString k2kForBase();
    static QString k2kBase();
    static QString k4kBase();
    static QString kkNoKey();
    static QString k16Base();
    static QString k8kBase();
    static QString kkShift();
    static QString kKestro();
    static QString kWarningTxt();

    // The controls in creation order, as data (used to build the window; tests read it too).
    static std::vector<sonaro::ControlSpec> layoutSpecs();
    // The four runs of controls that _CreateControls0 to _CreateControls3 make.
    static std::vector<sonaro::ControlSpec> layoutPart0();
    static std::vector<sonaro::ControlSpec> layoutPart1();
    static std::vector<sonaro::ControlSpec> layoutPart2();
    static std::vector<sonaro::ControlSpec> layoutPart3();
    // Binding names that could not be made when the window was built (empty when all were).
    const QStringList &unboundNames() const { return unbound_; }

  signals:
    void playStateChanged(PlayState state);
    // A close was asked and the user kept the window (the question about unsaved work).
    void closeRefused();
    void songLeaving();

  protected:
    void resized() override;
    void closeEvent(QCloseEvent *e) override;
    // Keys that no control took: the window's own KeyDown handler, when a feature gave one.
    void keyPressEvent(QKeyEvent *e) override;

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
    void registerOwnHandlers(HandlerRegistry &r);

    std::unique_ptr<mPlayer> player_;
    std::unique_ptr<PlayChain> chain_;
    class QFrame *notice_ = nullptr;
    PlayState playState_ = PlayState::Idle;
    bool closeUnderWay_ = false;
    QStringList unbound_;
    sonaro::HandlerTable handlers_;
    QHash<QString, HandlerRegistry::MenuFn> menuHandlers_;
    HandlerRegistry::WindowKeyFn windowKey_;
    std::vector<std::unique_ptr<WindowFeature>> features_;
};
