// The tool buttons beside the keyboard (Test, Extra Keys, Chords) and under it (Insert Bar,
// Insert Pause): painted canvases whose face, fill and caption, is their visible state.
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

    static constexpr sonaro::Rgb kNormalFace{0xFFFFFF}, kDisabledFace{0xFBFBFB};

    // Paints a tool button's face; the face is kept, so any later repaint shows the same face.
    void toggleClr(sonaro::Canvas *c, sonaro::Rgb fill, const QString &caption);
    // The fill of a tool button's face (its state, as the pixel at (8, 8) shows it).
    sonaro::Rgb faceColor(const sonaro::Canvas *c) const;
    QString faceCaption(const sonaro::Canvas *c) const;

    void opened() override;

  private:
    ToolButtons(mainWin &w, HandlerRegistry &r);
    void drawFace(QPainter &g, const sonaro::Control &c) const;
    void timerBtnEnable();

    mainWin &w_;
    struct Face {
        sonaro::Rgb fill;
        QString caption;
    };
    std::map<const sonaro::Control *, Face> faces_;
};
