#include "platform/appstyle.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QProxyStyle>

namespace sonaro {

namespace {

class AppStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton) {
            // The direction of the application, as the common style itself chooses.
            const bool rtl = QApplication::isRightToLeft();
            QIcon &icon = rtl ? extensionRtl_ : extension_;
            if (icon.isNull()) icon = extensionIcon(rtl);
            if (!icon.isNull()) return icon;
        }
        return QProxyStyle::standardIcon(which, option, widget);
    }

  private:
    // The common style's own pictures of the arrow, at the three sizes it offers; null when this
    // build of the toolkit keeps them elsewhere (the style's own icon is used then).
    static QIcon extensionIcon(bool rtl) {
        QIcon icon;
        for (const int size : {8, 16, 32}) {
            QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-%1%2.png")
                                    .arg(rtl ? QStringLiteral("rtl-") : QString())
                                    .arg(size),
                                "png");
            reader.setAutoDetectImageFormat(false);
            const QPixmap pixmap = QPixmap::fromImageReader(&reader);
            if (pixmap.isNull()) return QIcon();
            icon.addPixmap(pixmap);
        }
        return icon;
    }

    mutable QIcon extension_;
    mutable QIcon extensionRtl_;
};

}  // namespace

QStyle *appStyleOver(QStyle *base) {
    return new AppStyle(base);
}

void installAppStyle() {
    // The proxy takes the current style over; the application then no longer owns it apart.
    QApplication::setStyle(appStyleOver(QApplication::style()));
}

}  // namespace sonaro
