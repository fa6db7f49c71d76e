// Where the program looks for its network module, and which module it takes: one built from the
// same interface lines as the program itself, and no other.
#include "platform/webrequest.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>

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

// The entry's name follows the interface file as it is now, so a change to it that nobody marks
// still renames the entry; the old hand-kept name is gone.
TEST(WebModule, ItsEntryIsNamedAfterTheInterfaceLines) {
    QFile header(QDir::cleanPath(QStringLiteral(SONARO_TEST_DATA "/../../src/platform/webmodule/webget.h")));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly)) << header.fileName().toStdString();
    const QByteArray digest = QCryptographicHash::hash(header.readAll(), QCryptographicHash::Sha256).toHex();
    const QByteArray entry = "sonaro_web_get_" + digest.left(16);

    void *module = dlopen(SONARO_WEB_MODULE_BUILT, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_NE(dlsym(module, entry.constData()), nullptr) << entry.constData();
    EXPECT_EQ(dlsym(module, "sonaro_web_get_1"), nullptr);
}

// A module of an earlier build, whose entry has the name it had then, is never called: the
// request ends at once, saying the module is not this version's.
TEST(WebModule, AModuleOfAnotherVersionIsNotUsed) {
    const QString other = QStringLiteral(SONARO_OTHER_WEB_MODULE);
    sonaro::web::setModuleFile(other);
    const auto restore = qScopeGuard([] { sonaro::web::setModuleFile(QString()); });
    sonaro::WebRequest::Get get;
    get.url = QUrl(QStringLiteral("https://127.0.0.1:1/"));
    std::unique_ptr<sonaro::WebRequest> request(sonaro::WebRequest::get(get));
    QSignalSpy finished(request.get(), &sonaro::WebRequest::finished);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(request->answer().outcome, sonaro::WebRequest::Outcome::NoModule);
    EXPECT_EQ(request->answer().why,
              other + QStringLiteral(" is not the network module of this version of Sonaro."));
}

}  // namespace
