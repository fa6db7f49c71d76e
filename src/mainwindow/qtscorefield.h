// The score field as the score engine sees it: text, caret, selection, scrolling and colour
// runs of the main window's EditField1. Positions are characters; Qt counts UTF-16 units, so
// they are converted at the edge (the bar mark is one of each).
#pragma once

#include <QObject>
#include <QTextEdit>

#include "engine/scorewindow.h"
#include "platform/widgets.h"

// The tag colours of the score field. They are laid over the text as extra selections, so that
// colouring is no edit of the score (no undo step, no change signal, no new layout of a long
// score), and they follow the text as it is edited. Only the runs in view are handed to the
// field: it paints every extra selection it has, and a long score holds thousands of runs.
class ScoreColours : public QObject {
  public:
    explicit ScoreColours(sonaro::EditField *field);
    void set(QList<QTextEdit::ExtraSelection> runs);
    const QList<QTextEdit::ExtraSelection> &all() const { return runs_; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void showVisible();
    void showVisibleSoon();
    sonaro::EditField *f_;
    QObject *viewport_;
    QList<QTextEdit::ExtraSelection> runs_;
    bool pending_ = false;
};

class QtScoreField : public ScoreField {
  public:
    explicit QtScoreField(sonaro::EditField *field);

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
    void blackenWrittenColours();
    int toUnits(int chars) const;  // character position -> UTF-16 position
    int toChars(int units) const;  // and back
    sonaro::EditField *f_;
    ScoreColours *colours_;  // owned by the field
};
