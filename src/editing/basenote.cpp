#include "editing/basenote.h"

#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "mainwindow/mainwin.h"

using baserewrite::Base;
using sonaro::Control;
using sonaro::Rgb;

namespace {

using Text = QString (*)();

// One row of the duration table: its label and its text with the helper box off and on, on the
// crotchet and on the quaver base. The keys named are those the piano reads for each duration.
struct TableRow {
    int label;
    Text plainCrotchet, plainQuaver, helpCrotchet, helpQuaver;
};

const TableRow kRows[] = {
    {6, &mainWin::kApple, &mainWin::kApple, &mainWin::k4ForBase, &mainWin::k8forBase},
    {7, &mainWin::kAppleOpt, &mainWin::kAppleOpt, &mainWin::k2forBase, &mainWin::k8KforBase},
    {8, &mainWin::kNoKey, &mainWin::kOptKey, &mainWin::kkNoKey, &mainWin::k2kForBase},
    {9, &mainWin::kOptKey, &mainWin::kNoKey, &mainWin::kHalfBase, &mainWin::kkNoKey},
    {10, &mainWin::kCtrlKey, &mainWin::kCtrlKey, &mainWin::k4Base, &mainWin::k2kBase},
    {17, &mainWin::kOptCtrl, &mainWin::kOptCtrl, &mainWin::k8Base, &mainWin::k4kBase},
    {11, &mainWin::kAppleCtrl, &mainWin::kAppleCtrl, &mainWin::k16Base, &mainWin::k8kBase},
    {2, &mainWin::kShift, &mainWin::kShift, &mainWin::kkShift, &mainWin::kkShift},
};

constexpr Rgb kBaseRowColor{0x1E00FD};
constexpr Rgb kRowColor{0x000000};

Base baseOfRow(int row) {
    return row == 1 ? Base::Quaver : Base::Crotchet;
}

}  // namespace

std::unique_ptr<WindowFeature> BaseNote::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new BaseNote(w, r));
}

BaseNote::BaseNote(mainWin &w, HandlerRegistry &r) : w_(w) {
    r.plain("BasePop_Open", [](Control &c) {
        auto &p = static_cast<sonaro::PopupMenu &>(c);
        p.setAccessibleName(tidbits::text<"BaseNote.kBaseNote">(QStringLiteral("Base Note")));
        p.addRow(mainWin::kkCrot());
        p.addRow(mainWin::kkQuaver());
    });
    r.plain("BasePop_Change", [this](Control &) { change(); });
    r.down("BasePop_MouseDown", [this](Control &, int, int) {
        w_.dehighlighAll();
        w_.objEntered = true;
        return false;
    });
}

void BaseNote::setTable() {
    const bool quaver = w_.popup("BasePop")->listIndex() == 1;
    const bool helper = w_.helperBox()->value();
    for (const TableRow &row : kRows) {
        const Text t = helper ? (quaver ? row.helpQuaver : row.helpCrotchet)
                              : (quaver ? row.plainQuaver : row.plainCrotchet);
        w_.Label(row.label)->setText(t());
    }
    w_.Label(8)->setTextColor(quaver ? kRowColor : kBaseRowColor);
    w_.Label(9)->setTextColor(quaver ? kBaseRowColor : kRowColor);
    // The helper's plain words only in English: the Italian words are the tempo terms themselves.
    if (!helper)
        w_.Label(13)->setText(QStringLiteral("Largo Andante Allegro Presto"));
    else if (!tidbits::gItalian)
        w_.Label(13)->setText(QStringLiteral("Slow    Normal Fast       Very Fast"));
}

// The table and the duration header for the row now selected.
void BaseNote::showBase(int row) {
    setTable();
    const QString header = QString::fromStdString(baserewrite::header(baseOfRow(row)));
    w_.Label(14)->setText(header);
    w_.Label(21)->setText(header);
}

void BaseNote::change() {
    if (w_.playing()) return;
    sonaro::PopupMenu *pop = w_.popup("BasePop");
    const bool ringTones = w_.targetBtn(1)->value();

    // Another base chosen in the Headers menu: the score cannot be converted from it.
    if (!w_.scoreEmpty() && ringTones && baserewrite::isOtherBaseHeader(w_.Label(21)->text().toStdString())) {
        w_.showSheet(mainWin::kMsgBasePop(), QString(), 1);
        showBase(pop->listIndex());
        settled_ = baseOfRow(pop->listIndex());
        ++settledRuns_;
        return;
    }

    // Music mode knows only the crotchet. Putting row 0 back raises this handler again, for row
    // 0, which finishes the work; this run then has nothing left to do.
    if (w_.targetBtn(0)->value() && pop->listIndex() != 0) {
        const unsigned long before = settledRuns_;
        pop->setListIndex(0);
        if (settledRuns_ != before) return;
    }

    const int row = pop->listIndex();
    const Base from = settled_, to = baseOfRow(row);
    showBase(row);
    settled_ = to;
    ++settledRuns_;
    // A row set by the program (a loaded song, the preferences) describes the score as it is.
    if (!w_.objEntered || w_.scoreEmpty() || from == to) return;

    sonaro::EditField *field = w_.EditField1();
    const QString score = field->text();
    const QString rewritten = QString::fromStdString(baserewrite::rewrite(score.toStdString(), to));
    if (rewritten != score) field->setText(rewritten);
    if (auto *doc = w_.feature<SongDocument>()) doc->setTextChanged(true);
}
