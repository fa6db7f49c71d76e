// The score field as the score engine sees it: text, caret, selection, scrolling and colour
// runs of the main window's EditField1. Positions are characters; Qt counts UTF-16 units, so
// they are converted at the edge (the bar mark is one of each).
#pragma once

#include "engine/scorewindow.h"
#include "platform/widgets.h"

class QtScoreField : public ScoreField {
  public:
    explicit QtScoreField(sonaro::EditField *field) : f_(field) {}

    std::u32string text() const override;
    void setText(const std::u32string &t) override;
    int selStart() const override;
    void setSelStart(int pos) override;
    int selLength() const override;
    void setSelLength(int len) override;
    int scrollPosition() const override;
    void setScrollPosition(int line) override;
    int lineNumAtCharPos(int pos) const override;
    void applyColors(const std::vector<ColorRun> &runs) override;
    void setFocus() override;

  private:
    int toUnits(int chars) const;  // character position -> UTF-16 position
    int toChars(int units) const;  // and back
    sonaro::EditField *f_;
};
