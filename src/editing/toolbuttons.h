// The tool buttons beside the keyboard (Test, Extra Keys, Chords) and under it (Insert Bar,
// Insert Pause): painted canvases whose face, fill and caption, is their visible state. Insert Bar
// and Insert Pause write through note entry; the others explain a feature. Test and Chords also
// show the two hold modes: X held (Test ON, keys sound but are not written) and Z held (Chords ON).
#pragma once

#include <QString>
#include <map>
#include <memory>

#include "mainwindow/windowfeature.h"
#include "platform/widgets.h"

class QPainter;

class ToolButtons : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);

    // The five faces, by their fill.
    static constexpr sonaro::Rgb kNormalFace{0xFFFFFF}, kDisabledFace{0xFBFBFB}, kPressedFace{0xE6E6E6};
    static constexpr sonaro::Rgb kTestOnFace{0x8EAADA}, kChordsOnFace{0xE1FFCC};
    // The Test button's captions are not translated.
    static QString testCaption() { return QStringLiteral("Test (X)"); }
    static QString testOnCaption() { return QStringLiteral("Test ON"); }

    // Paints a tool button's face; the face is kept, so any later repaint shows the same face.
    void toggleClr(sonaro::Canvas *c, sonaro::Rgb fill, const QString &caption);
    // The fill of a tool button's face (its state, as the pixel at (8, 8) shows it).
    sonaro::Rgb faceColor(const sonaro::Canvas *c) const;
    QString faceCaption(const sonaro::Canvas *c) const;

    // The key handlers start the hold modes: X shows Test ON and starts TimerTest (Test mode), Z
    // shows Chords ON and starts TimerChord. Each timer tick looks at the key again and ends the
    // mode once it is up. The caller decides when a key may start its mode (Z: Music mode only).
    void holdTest();
    void holdChords();

    void opened() override;

  private:
    ToolButtons(mainWin &w, HandlerRegistry &r);
    void drawFace(QPainter &g, const sonaro::Control &c) const;
    void timerBtnEnable();
    void timerTest();
    void timerChord();
    void chordEntered();
    QString chordMessage(bool fromNormalFace) const;
    // Draws a face on a button by its name.
    void face(const char *name, sonaro::Rgb fill, const QString &caption);
    bool isNormal(const char *name) const;
    void writeFromButton(int code);

    mainWin &w_;
    struct Face {
        sonaro::Rgb fill;
        QString caption;
    };
    std::map<const sonaro::Control *, Face> faces_;
    bool isZeta_ = false;  // the Chords press began on the normal face; read by its release
};
