// The score field as the score engine sees it: text, caret, selection, scrolling and colour
// runs of the main window's EditField1. Positions are characters; Qt counts UTF-16 units, so
// they are converted at the edge (the bar mark is one of each).
#pragma once

#include <QObject>
#include <QTextEdit>
#include <optional>
#include <vector>

#include "engine/scorewindow.h"
#include "platform/widgets.h"

// The tag colours of the score field. They are laid over the text as extra selections, so that
// colouring is no edit of the score (no undo step, no change signal, no new layout of a long
// score), and they follow the text as it is edited. The runs are kept as plain positions, moved
// along with each change of the text: a long score holds thousands of them, and a cursor for each
// would be moved by the document at every keystroke. Only the runs in view are handed to the field
// as selections.
class ScoreColours : public QObject {
  public:
    // Qt positions [start, end) in formats()[format].
    struct Run {
        int start = 0, end = 0, format = 0;
    };
    explicit ScoreColours(sonaro::EditField *field);
    void set(std::vector<Run> runs, QList<QTextCharFormat> formats);
    const std::vector<Run> &runs() const { return runs_; }
    const QList<QTextCharFormat> &formats() const { return formats_; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void follow(int from, int removed, int added);
    void showVisible();
    void showVisibleSoon();
    sonaro::EditField *f_;
    QObject *viewport_;
    std::vector<Run> runs_;
    QList<QTextCharFormat> formats_;
    bool pending_ = false;
};

class QtScoreField : public ScoreField {
  public:
    explicit QtScoreField(sonaro::EditField *field);
    ~QtScoreField() override;
    QtScoreField(const QtScoreField &) = delete;
    QtScoreField &operator=(const QtScoreField &) = delete;

    const std::u32string &text() const override;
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
    // Whether the text holds characters of two UTF-16 units; until it does, both positions are one.
    bool wide() const;
    void noteWide(const QString &t) const;
    sonaro::EditField *f_;
    ScoreColours *colours_;             // owned by the field
    mutable std::optional<bool> wide_;  // known until the text changes
    // The text as the engine reads it, known until the text changes: Play reads it several times,
    // and each reading of a long score takes the whole document apart.
    mutable std::optional<std::u32string> text_;
    QMetaObject::Connection changes_;
};
