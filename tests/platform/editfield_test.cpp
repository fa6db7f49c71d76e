// The text field's hooks for the rules of a field: the filter of text that comes in without a key
// (paste, drop, input method) and the call after each change the user made, which the program's own
// edits do not make.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>

#include "platform/widgets.h"

namespace {

class EditFieldHooks : public ::testing::Test {
  protected:
    void SetUp() override {
        field.setOwnProperty(QStringLiteral("multiline"), true);
        field.resize(200, 80);
        field.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
        field.setFocus();
        // Upper case only, and no digits.
        field.setInsertFilter([this](const QString &t) {
            ++filtered;
            QString out;
            for (QChar c : t)
                if (!c.isDigit()) out += c.toUpper();
            return out;
        });
        field.setUserEditHook([this] { ++userEdits; });
    }
    void drop(const QString &t) {
        QMimeData data;
        data.setText(t);
        const QPoint at(4, 4);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field.viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field.viewport(), &move);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field.viewport(), &dropped);
    }

    // The property setter is protected: the field as its window's builder sees it.
    struct Field : sonaro::EditField {
        Field() : sonaro::EditField(nullptr) {}
        using sonaro::EditField::setOwnProperty;
    } field;
    int filtered = 0, userEdits = 0;
};

TEST_F(EditFieldHooks, TextFromAPasteADropOrTheInputMethodIsFiltered) {
    QApplication::clipboard()->setText(QStringLiteral("ab1c"));
    field.paste();
    EXPECT_EQ(field.text(), "ABC");
    field.setText(QString());
    drop(QStringLiteral("d2e"));
    EXPECT_EQ(field.text(), "DE");
    field.setText(QString());
    QInputMethodEvent ime;
    ime.setCommitString(QStringLiteral("f3g"));
    QApplication::sendEvent(&field, &ime);
    EXPECT_EQ(field.text(), "FG");
    EXPECT_EQ(userEdits, 3);

    // What the filter refuses whole leaves the text and the caret as they were.
    field.setText(QStringLiteral("X"));
    field.setSelStart(1);
    userEdits = 0;
    QApplication::clipboard()->setText(QStringLiteral("123"));
    field.paste();
    EXPECT_EQ(field.text(), "X");
    EXPECT_EQ(field.selStart(), 1);
    EXPECT_EQ(userEdits, 0);
}

TEST_F(EditFieldHooks, TheUsersChangesCallTheHookAndTheProgramsDoNot) {
    field.setText(QStringLiteral("abc"));
    field.setSelStart(3);
    field.setSelText(QStringLiteral("d"));
    field.programEdit([this] { field.insertPlainText(QStringLiteral("e")); });
    EXPECT_EQ(field.text(), "abcde");
    EXPECT_EQ(userEdits, 0);
    EXPECT_EQ(filtered, 0) << "the program's text is not filtered";

    QTest::keyClick(&field, Qt::Key_Backspace);  // a key the field takes
    EXPECT_EQ(userEdits, 1);
    field.setSelStart(0);
    field.setSelLength(2);
    field.cut();
    EXPECT_EQ(userEdits, 2);
    field.undo();
    EXPECT_EQ(field.text(), "abcd");
    EXPECT_EQ(userEdits, 3);
    QTest::keyClick(&field, Qt::Key_Right);  // moves, changes nothing
    EXPECT_EQ(userEdits, 3);
}

}  // namespace

// Ctrl keys reach the window's shortcuts before the field: Ctrl+A runs the window's Select All,
// and a Ctrl key without a shortcut still comes to the field as a key press.
namespace {

TEST(EditFieldKeys, CommandKeysGoToTheShortcutsFirst) {
    QWidget window;
    auto *field = new sonaro::EditField(&window);
    field->resize(200, 80);
    int selectAll = 0;
    QAction action(&window);
    action.setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    QObject::connect(&action, &QAction::triggered, [&] { ++selectAll; });
    window.addAction(&action);
    QStringList keysDown;
    field->install(QStringLiteral("KeyDown"),
                   sonaro::Control::KeyDownFn([&](sonaro::Control &, const QString &k) {
                       keysDown << k;
                       return true;
                   }));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    field->setText(QStringLiteral("C,D"));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectAll, 1);
    EXPECT_EQ(field->selLength(), 0) << "the field did not select by itself";
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);  // no shortcut: the field's key
    EXPECT_EQ(keysDown.size(), 1);
}

}  // namespace

// A file dragged from a file manager is no text for the field: the field leaves the drag to the
// window behind it, which opens songs. Dragged text is still the field's.
namespace {

TEST(EditFieldDrops, FilesAreLeftToTheWindowAndTextIsTaken) {
    sonaro::EditField field(nullptr);
    field.resize(200, 80);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    const auto entered = [&](const QMimeData &data) {
        QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QApplication::sendEvent(field.viewport(), &enter);
        return enter.isAccepted();
    };
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/Song.qo4c"))});
    file.setText(QStringLiteral("/tmp/Song.qo4c"));
    EXPECT_FALSE(entered(file));
    QMimeData text;
    text.setText(QStringLiteral("C,D"));
    EXPECT_TRUE(entered(text));
}

}  // namespace
