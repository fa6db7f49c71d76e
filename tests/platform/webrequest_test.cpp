// Where the program looks for its network module: beside itself, as in the build folder, then
// where the install puts the module, seen from the folder the install puts the program in.
#include "platform/webrequest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

TEST(WebModule, FoundBesideTheProgramOrWhereTheInstallPutsIt) {
    const QString prefix = QStringLiteral("/opt/some prefix");
    const QString bin = prefix + QStringLiteral("/" SONARO_INSTALL_BINDIR);
    EXPECT_EQ(sonaro::web::moduleFiles(bin),
              (QStringList{bin + QStringLiteral("/" SONARO_WEB_MODULE_FILE),
                           prefix + QStringLiteral("/" SONARO_WEB_MODULE_DIR "/" SONARO_WEB_MODULE_FILE)}));
    // The program's own folder, whatever the current folder is.
    EXPECT_EQ(sonaro::web::moduleFiles().value(0),
              QCoreApplication::applicationDirPath() + QStringLiteral("/" SONARO_WEB_MODULE_FILE));
}

}  // namespace
