#include "platform/keys.h"

#include <QKeyEvent>

namespace sonaro {

QString keyString(const QKeyEvent &e) {
    auto code = [](int c) { return QString(QChar(c)); };
    switch (e.key()) {
        case Qt::Key_Escape:
            return code(27);
        case Qt::Key_Return:
            return code(13);
        case Qt::Key_Enter:
            return code(3);
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return code(9);
        case Qt::Key_Backspace:
            return code(8);
        case Qt::Key_Delete:
            return code(127);
        case Qt::Key_Left:
            return code(28);
        case Qt::Key_Right:
            return code(29);
        case Qt::Key_Up:
            return code(30);
        case Qt::Key_Down:
            return code(31);
        default:
            break;
    }
    return e.text();
}

}  // namespace sonaro
