#include "platform/dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "platform/modalwait.h"

namespace sonaro {

namespace {
std::unique_ptr<Dialogs> &current() {
    static std::unique_ptr<Dialogs> d;
    return d;
}
QString lines(QString t) {
    return t.replace(QChar(13), QChar(10));
}
}  // namespace

Dialogs &dialogs() {
    static QtDialogs real;
    auto &d = current();
    return d ? *d : static_cast<Dialogs &>(real);
}

std::unique_ptr<Dialogs> installDialogs(std::unique_ptr<Dialogs> d) {
    auto previous = std::move(current());
    current() = std::move(d);
    return previous;
}

Answer QtDialogs::message(QWidget *parent, const MessageSpec &spec) {
    QMessageBox box(parent);
    switch (spec.icon) {
        case 1:
            box.setIcon(QMessageBox::Warning);
            break;
        case 2:
            box.setIcon(QMessageBox::Critical);
            break;
        case 3:
            box.setIcon(QMessageBox::Question);
            break;
        default:
            box.setIcon(QMessageBox::Information);
            break;
    }
    // Messages carry texts from outside (file names, a server's description): shown as they are,
    // never read as markup, so that nothing in them becomes a link that opens something.
    box.setTextFormat(Qt::PlainText);
    box.setText(lines(spec.message));
    box.setInformativeText(lines(spec.explanation));
    if (auto *info = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
        info->setTextFormat(Qt::PlainText);
        info->setOpenExternalLinks(false);
    }
    QPushButton *action = box.addButton(spec.actionCaption, QMessageBox::AcceptRole);
    QPushButton *cancel =
        spec.cancelVisible ? box.addButton(spec.cancelCaption, QMessageBox::RejectRole) : nullptr;
    QPushButton *alt =
        spec.alternateVisible ? box.addButton(spec.alternateCaption, QMessageBox::DestructiveRole) : nullptr;
    box.setDefaultButton(action);
    // Esc, or the box closed for the program (a quit), answers Cancel where the box has one, else
    // its action: every box can be closed.
    box.setEscapeButton(cancel ? cancel : action);
    if (parent) box.setWindowModality(Qt::WindowModal);
    const ModalWait wait;
    box.exec();
    if (cancel && box.clickedButton() == cancel) return Answer::Cancel;
    if (alt && box.clickedButton() == alt) return Answer::Alternate;
    // Esc on a box without a cancel button, or closing it, counts as its only button.
    return Answer::Action;
}

QString QtDialogs::openFile(QWidget *parent, const QString &title, const QString &folder,
                            const QString &filter) {
    const ModalWait wait;
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString QtDialogs::saveFile(QWidget *parent, const QString &title, const QString &suggested,
                            const QString &filter, const QString &suffix) {
    QFileDialog dialog(parent, title, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    // Qt's own dialog adds the suffix before it asks whether to replace a file. A desktop's dialog
    // (through a platform theme) asks for the name as typed and Qt adds the suffix only once it has
    // closed, so a file of the completed name would be replaced unasked.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const ModalWait wait;
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

std::optional<QColor> QtDialogs::pickColor(QWidget *parent, const QColor &initial, const QString &prompt) {
    const ModalWait wait;
    const QColor c = QColorDialog::getColor(initial, parent, prompt);
    if (!c.isValid()) return std::nullopt;
    return c;
}

}  // namespace sonaro
