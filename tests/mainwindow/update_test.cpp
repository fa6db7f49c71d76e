// The update check against a server of the test's own on 127.0.0.1, over TLS with a certificate
// the check is told to trust.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "platform/webrequest.h"
#include "shell/aboutbox.h"
#include "shell/updatecheck.h"
#include "support/scripteddialogs.h"

namespace {

// Installed in SetUp as the handler for both https and http, so any link the check hands to
// QDesktopServices is recorded here instead of being opened. The slot is looked up by its name
// "take", which is why the class needs Q_OBJECT and the moc include at the end.
class UpdateUrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    void take(const QUrl &url) { urls << url; }
};

// Writes nothing and reports nothing when the file cannot be opened; used to make a file that
// exists but holds bytes that are no library.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

QByteArray dataFile(const char *name) {
    // The test's own certificate and key lie beside it, in the source tree: found by the
    // configured source path, which stays absolute whatever the compiler makes of __FILE__.
    QFile f(QDir::cleanPath(QStringLiteral(SONARO_TEST_DATA "/../mainwindow/data/") + QLatin1String(name)));
    // Yields an empty array when the file cannot be read.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers every request with one status and body; with `hang` it reads the request and says
// nothing. Over TLS with the test's certificate, or over plain HTTP.
class VersionServer : public QObject {
  public:
    // Any status but 200 goes out with the reason "Not Found".
    int status = 200;
    QByteArray body;
    bool hang = false;
    // The request target of each complete request, in arrival order: an empty list proves the
    // check never asked.
    QStringList paths;
    // Runs after the path is recorded and before any reply or hang, so a test can act at the
    // moment the request is known to have arrived.
    std::function<void()> requested;  // called once a request has come in whole

    // With TLS the server presents the test certificate and its EC key from the data folder;
    // without it, it speaks plain HTTP. Listening on LocalHost with no port given lets the system
    // pick a free one, which port() then reports.
    bool start(bool tls = true) {
        if (tls) {
            auto *server = new QSslServer(this);
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificate(QSslCertificate(dataFile("update_test_cert.pem")));
            config.setPrivateKey(QSslKey(dataFile("update_test_key.pem"), QSsl::Ec));
            server->setSslConfiguration(config);
            server_ = server;
        } else {
            server_ = new QTcpServer(this);
        }
        // One signal can stand for several waiting connections, so the loop drains them all.
        connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *s = server_->nextPendingConnection()) serve(s);
        });
        return server_->listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return server_->serverPort(); }

  private:
    // The request buffer sits behind a shared_ptr so every readyRead call for this socket adds to
    // the same bytes. Nothing is answered until the blank line that ends the headers has arrived.
    // The path is the second space-separated word: "GET /updates/2.1.0.xml HTTP/1.1" gives
    // "/updates/2.1.0.xml".
    void serve(QTcpSocket *socket) {
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n")) return;
            paths << QString::fromLatin1(request->split(' ').value(1));
            if (requested) requested();
            if (hang) return;
            const QByteArray reason = status == 200 ? "OK" : "Not Found";
            // Content-Length comes from the body, 0 for an empty one, and "Connection: close"
            // tells the client the reply ends with the connection.
            socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                          "\r\nContent-Type: text/xml" + "\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
        // Frees each socket once its connection is over, whether the server or the client closed
        // it.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
    QTcpServer *server_ = nullptr;
};

// The description mixes "\r\n" and "\n" line ends on purpose: the tests expect both turned into
// "\r". The download link is inserted as given, so a test can hand in any scheme or host.
QByteArray versionFile(const char *version, const char *download) {
    return QByteArray("<?xml version=\"1.0\"?>\n<Update><CurrentVersion>") + version +
           "</CurrentVersion><Description>Faster.\r\nPrettier.\nKinder.</Description><DownloadUrlOSX>" +
           download + "</DownloadUrlOSX><Free>1</Free></Update>";
}

// Each test gets its own config folder through XDG_CONFIG_HOME, a TLS server on a free local port,
// the link catcher and scripted dialogs. SetUp points the check at that server and trusts its
// certificate; TearDown puts every one of these process-wide settings back so the next test starts
// clean.
class UpdateCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        ASSERT_TRUE(server.start());
        useServer(QStringLiteral("https://127.0.0.1:%1").arg(server.port()));
        updateWin::setExtraCertificates(dataFile("update_test_cert.pem"));
        // The first timing is the wait before the request is sent and the second the time allowed
        // for it, as the cancel and timeout tests show: no wait here, five seconds to answer.
        updateWin::setTimings(0, 5000);
        running(2, 1, 0, QStringLiteral("2.1.0"));
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "take");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "take");
    }
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        // Each global that SetUp changed is reset, because all tests run in one process.
        AppVersion::setCurrent(std::nullopt);
        updateWin::setExtraCertificates({});
        updateWin::setTimings(1000, 30000);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    // Writes the base address into the update settings under the test's config folder; the
    // QSettings object syncs when it goes out of scope, before the check runs.
    void useServer(const QString &base) {
        QSettings s(config.path() + QStringLiteral("/Sonaro Prefs/Sonaro Updates.ini"), QSettings::IniFormat);
        s.setValue(QStringLiteral("server"), base);
    }
    // Sets the version the check believes it is. The first test shows the server path and the
    // message are built from the three numbers, not from shortVersion: "2.1.0 beta 2" still asks
    // for "/updates/2.1.0.xml".
    static void running(int major, int minor, int bug, const QString &shortVersion) {
        AppVersion v;
        v.major = major;
        v.minor = minor;
        v.bug = bug;
        v.shortVersion = shortVersion;
        AppVersion::setCurrent(v);
    }
    QString download() const {
        return QStringLiteral("https://127.0.0.1:%1/sonaro.tar.gz").arg(server.port());
    }
    // Runs the check; true when the window closed.
    bool check() {
        updateWin::check();
        return updateWin::existing() == nullptr || !updateWin::existing()->isVisible();
    }
    // Fails the test unless exactly one message was shown, and returns an empty spec when there
    // was none, so the caller's comparisons fail instead of reading past an empty list.
    const sonaro::MessageSpec &onlyMessage() {
        static const sonaro::MessageSpec none;
        EXPECT_EQ(dialogs->messages.size(), 1u);
        return dialogs->messages.empty() ? none : dialogs->messages[0];
    }

    // Declared first, so it is built before the others and removed after them.
    QTemporaryDir config;
    QByteArray oldConfig;
    VersionServer server;
    UpdateUrlCatcher catcher;
    sonaro::ScopedScriptedDialogs dialogs;
};

TEST_F(UpdateCheck, ANewerVersionIsOfferedAndAcceptingOpensItsDownload) {
    running(2, 1, 0, QStringLiteral("2.1.0 beta 2"));
    server.body = versionFile("2.2.0", download().toLatin1());
    // Action accepts the offer; the accepted download must then reach the catcher unchanged.
    dialogs->answers = {sonaro::Answer::Action};
    EXPECT_TRUE(check());
    EXPECT_EQ(server.paths, QStringList{QStringLiteral("/updates/2.1.0.xml")});
    const sonaro::MessageSpec &m = onlyMessage();
    EXPECT_EQ(m.message,
              QStringLiteral("Version 2.2.0 is now available (you are using version 2.1.0). This is "
                             "a free upgrade.\rWould you like to automatically download this update?"));
    EXPECT_EQ(m.explanation, QStringLiteral("Faster.\rPrettier.\rKinder."));
    EXPECT_TRUE(m.cancelVisible);
    EXPECT_EQ(m.icon, 3);
    EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl(download())});
}

// With the offer declined, the one message is shown and no link is opened.
TEST_F(UpdateCheck, CancellingTheOfferOpensNothing) {
    server.body = versionFile("2.2.0", download().toLatin1());
    dialogs->answers = {sonaro::Answer::Cancel};
    EXPECT_TRUE(check());
    EXPECT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(catcher.urls.isEmpty());
}

// One row of the table: its name, the version running, the server's status and body, and the
// message and explanation expected (empty when none).
struct Reply {
    const char *name;
    int major, minor, bug;
    int status;
    QByteArray body;
    QString message;
    QString explanation;
};

// Found by gtest for Reply through argument lookup, so a failing row is printed by its name
// instead of as raw bytes.
void PrintTo(const Reply &r, std::ostream *os) {
    *os << r.name;
}

class UpdateReplies : public UpdateCheck, public ::testing::WithParamInterface<Reply> {};

// Every row answers Cancel, so even a row that offers an upgrade must leave the catcher empty.
TEST_P(UpdateReplies, SayWhatTheReplyMeans) {
    const Reply &r = GetParam();
    running(r.major, r.minor, r.bug, QStringLiteral("%1.%2.%3").arg(r.major).arg(r.minor).arg(r.bug));
    server.status = r.status;
    server.body = r.body;
    server.body.replace("@", QByteArray::number(server.port()));
    dialogs->answers = {sonaro::Answer::Cancel};
    EXPECT_TRUE(check());
    const sonaro::MessageSpec &m = onlyMessage();
    EXPECT_EQ(m.message, r.message);
    EXPECT_EQ(m.explanation, r.explanation);
    EXPECT_TRUE(catcher.urls.isEmpty());
}

const QString kNewer = QStringLiteral("You may have received the newer version directly from VelbiSoftware.");
const QString kNotAvailable = QStringLiteral("Requested page not available.");
const QString kCurrent = QStringLiteral("You are using the current version. No update is necessary.");

INSTANTIATE_TEST_SUITE_P(
    Replies, UpdateReplies,
    ::testing::Values(
        Reply{"OlderOnTheServer", 2, 1, 0, 200, versionFile("2.0.5", "https://127.0.0.1:@/x"),
              QStringLiteral("The version you are using (2.1.0) is newer than the one available for download "
                             "(2.0.5)."),
              kNewer},
        Reply{"SameVersion", 2, 1, 0, 200, versionFile("2.1.0", "https://127.0.0.1:@/x"), kCurrent, {}},
        // Part by part, a missing part counting 0.
        Reply{"TwoPartsOfTheSameVersion",
              2,
              1,
              0,
              200,
              versionFile("2.1", "https://127.0.0.1:@/x"),
              kCurrent,
              {}},
        Reply{
            "TenIsAboveNine", 2, 10, 0, 200, versionFile("2.9.0", "https://127.0.0.1:@/x"),
            QStringLiteral("The version you are using (2.10.0) is newer than the one available for download "
                           "(2.9.0)."),
            kNewer},
        Reply{"ThreeIsAboveTwoTen", 2, 10, 0, 200, versionFile("3.0.0", "https://127.0.0.1:@/x"),
              QStringLiteral("Version 3.0.0 is now available (you are using version 2.10.0). This is a free "
                             "upgrade.\rWould you like to automatically download this update?"),
              QStringLiteral("Faster.\rPrettier.\rKinder.")},
        Reply{"NotFound", 2, 1, 0, 404, "<html>no such page</html>", kNotAvailable, {}},
        Reply{"NoTags", 2, 1, 0, 200, "<html>a captive portal's page</html>", kNotAvailable, {}},
        Reply{"NoDownloadTag",
              2,
              1,
              0,
              200,
              "<CurrentVersion>2.2.0</CurrentVersion><Description>x</Description>",
              kNotAvailable,
              {}},
        Reply{"NotAVersion", 2, 1, 0, 200, versionFile("two", "https://127.0.0.1:@/x"), kNotAvailable, {}},
        Reply{"PlainHttpDownload",
              2,
              1,
              0,
              200,
              versionFile("2.2.0", "http://127.0.0.1:@/x"),
              kNotAvailable,
              {}},
        Reply{"ForeignDownload",
              2,
              1,
              0,
              200,
              versionFile("2.2.0", "https://downloads.example.net/x"),
              kNotAvailable,
              {}},
        Reply{"DownloadBehindUserInfo",
              2,
              1,
              0,
              200,
              versionFile("2.2.0", "https://127.0.0.1@example.net/x"),
              kNotAvailable,
              {}}),
    [](const auto &info) { return std::string(info.param.name); });

// A 200 with nothing in it shows no message at all, unlike the error with an empty body below.
TEST_F(UpdateCheck, AnEmptyReplyClosesWithoutAWord) {
    server.body.clear();
    EXPECT_TRUE(check());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(UpdateCheck, AnErrorWithoutABodyIsSaidAllTheSame) {
    server.status = 500;
    server.body.clear();
    EXPECT_TRUE(check());
    EXPECT_EQ(onlyMessage().message, updateWin::kPageNotAv());
}

// Listening and then closing yields a local port on which nothing is expected to listen, so the
// connection is refused. The message names the host without its port.
TEST_F(UpdateCheck, NoServerSaysItCouldNotBeContacted) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    useServer(QStringLiteral("https://127.0.0.1:%1").arg(port));
    EXPECT_TRUE(check());
    EXPECT_EQ(onlyMessage().message, updateWin::kNotContacted(QStringLiteral("127.0.0.1")));
}

// The message names the server that was asked. One under the reserved .invalid domain never
// resolves: the check says so, and to make sure the computer is online.
TEST_F(UpdateCheck, AServerThatIsNotFoundIsNamedWithTheAdviceToBeOnline) {
    useServer(QStringLiteral("https://updates.sonaro.invalid"));
    EXPECT_TRUE(check());
    const sonaro::MessageSpec &m = onlyMessage();
    // Only the host is quoted, without scheme.
    EXPECT_EQ(m.message, QStringLiteral("“updates.sonaro.invalid” could not be contacted.\rPlease try again later."));
    EXPECT_EQ(m.explanation, updateWin::kMakeOnline());
}

// The server reads the request and never answers, so only the 300 ms limit ends the wait.
TEST_F(UpdateCheck, ATimeoutSaysItCouldNotBeContacted) {
    server.hang = true;
    updateWin::setTimings(0, 300);
    EXPECT_TRUE(check());
    // On a busy machine the request may not even have got there by then: the same is said.
    EXPECT_LE(server.paths.size(), 1);
    EXPECT_EQ(onlyMessage().message, updateWin::kNotContacted(QStringLiteral("127.0.0.1")));
}

// The callback clicks the window's button from inside the running check, which cancels it; exactly
// one request got through and nothing is said.
TEST_F(UpdateCheck, CancelDuringTheRequestStaysSilent) {
    server.hang = true;
    // Cancel once the request has reached the server, however long that takes.
    server.requested = [] {
        if (updateWin *w = updateWin::existing()) w->PushButton1()->click();
    };
    EXPECT_TRUE(check());
    EXPECT_EQ(server.paths.size(), 1);
    EXPECT_TRUE(dialogs->messages.empty());
}

// A one-second wait before the request leaves time to cancel first. The zero-interval timer fires
// on every pass of the loop until the window is visible, then clicks; the server must never see a
// request.
TEST_F(UpdateCheck, CancelBeforeTheRequestSendsNothing) {
    updateWin::setTimings(1000, 5000);
    // Cancel as soon as the window shows; its request waits a second, and that timer starts later.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (updateWin *w = updateWin::existing(); w && w->isVisible()) w->PushButton1()->click();
    });
    poll.start(0);
    EXPECT_TRUE(check());
    EXPECT_TRUE(server.paths.isEmpty());
    EXPECT_TRUE(dialogs->messages.empty());
}

// The check never asks over plain HTTP, nor trusts a certificate it was not told to trust.
TEST_F(UpdateCheck, OnlyATrustedHttpsServerIsAsked) {
    VersionServer plain;
    ASSERT_TRUE(plain.start(false));
    plain.body = versionFile("2.2.0", QStringLiteral("https://127.0.0.1:%1/x").arg(plain.port()).toLatin1());
    useServer(QStringLiteral("http://127.0.0.1:%1").arg(plain.port()));
    EXPECT_TRUE(check());
    EXPECT_TRUE(plain.paths.isEmpty());
    EXPECT_EQ(onlyMessage().message, updateWin::kNotContacted(QStringLiteral("127.0.0.1")));

    dialogs->messages.clear();
    useServer(QStringLiteral("https://127.0.0.1:%1").arg(server.port()));
    updateWin::setExtraCertificates({});
    server.body = versionFile("2.2.0", download().toLatin1());
    EXPECT_TRUE(check());
    EXPECT_EQ(onlyMessage().message, updateWin::kNotContacted(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(catcher.urls.isEmpty());
}

// Without a usable network module the check asks nobody, and says only that it cannot be made:
// no server was tried, so none is named and no "try again later" is said.
TEST_F(UpdateCheck, WithoutAUsableNetworkModuleItSaysTheCheckCannotBeMade) {
    // Three module files: one that does not exist, one that exists but is not a library, and the
    // build's module of another version. Only the start of each explanation is compared, since the
    // loader's own error text follows the opening parenthesis.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString notALibrary = folder.filePath(QStringLiteral("sonaro-web.so"));
    writeBytes(notALibrary, "not a library");
    const QString otherVersion = QStringLiteral(SONARO_OTHER_WEB_MODULE);
    // Hands setModuleFile an empty name on leaving the test, however the test ends.
    const auto restore = qScopeGuard([] { sonaro::web::setModuleFile(QString()); });
    const struct {
        QString file;
        QString message;
        QString explanation;  // its start
    } cases[] = {
        {folder.filePath(QStringLiteral("gone/sonaro-web.so")),
         QStringLiteral("Sonaro cannot check for updates because its network module is missing."),
         {}},
        {notALibrary,
         QStringLiteral("Sonaro cannot check for updates because its network module cannot be used."),
         notALibrary + QStringLiteral(" could not be loaded (")},
        {otherVersion,
         QStringLiteral("Sonaro cannot check for updates because its network module cannot be used."),
         otherVersion + QStringLiteral(" is not the network module of this version of Sonaro.")},
    };
    // The server holds a valid offer, so only the module failure can explain the message; the
    // empty path list shows nobody was asked.
    server.body = versionFile("2.2.0", download().toLatin1());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        dialogs->messages.clear();
        sonaro::web::setModuleFile(c.file);
        EXPECT_TRUE(check());
        const sonaro::MessageSpec &m = onlyMessage();
        EXPECT_EQ(m.message, c.message);
        if (c.explanation.isEmpty())
            EXPECT_EQ(m.explanation, QString());
        else
            EXPECT_TRUE(m.explanation.startsWith(c.explanation)) << m.explanation.toStdString();
    }
    EXPECT_TRUE(server.paths.isEmpty());
    EXPECT_TRUE(catcher.urls.isEmpty());
}

// compareVersions gives -1, 0 or 1. A missing part counts as 0 ("2.1" equals "2.1.0") and
// surrounding spaces are ignored. An empty string, an empty part, a letter, a sign, an
// eleven-digit part and five parts are all refused.
TEST(UpdateVersions, ComparedPartByPartAsNumbers) {
    struct Case {
        const char *a, *b;
        int order;
    };
    for (const Case &c : {Case{"2.10.0", "3.0.0", -1}, Case{"2.10.0", "2.9.0", 1}, Case{"2.1", "2.1.0", 0},
                          Case{"2.1.0", "2.1.1", -1}, Case{" 2.2.0 ", "2.2", 0}}) {
        const auto a = updateWin::versionParts(QLatin1String(c.a));
        const auto b = updateWin::versionParts(QLatin1String(c.b));
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        EXPECT_EQ(updateWin::compareVersions(*a, *b), c.order) << c.a << " " << c.b;
    }
    for (const char *bad : {"", "2..1", "2.x", "-1.0", "99999999999.1", "1.2.3.4.5"})
        EXPECT_FALSE(updateWin::versionParts(QLatin1String(bad))) << bad;
}

// The value is the text between the first opening tag and the next closing one, spaces kept; when
// either tag is missing there is no value.
TEST(UpdateTags, TheFirstOpeningTagAndTheNextClosingOne) {
    const QString reply = QStringLiteral("<V> 2.1.0 </V><V>9.9.9</V>");
    EXPECT_EQ(updateWin::returnValue(reply, QStringLiteral("V")), QStringLiteral(" 2.1.0 "));
    EXPECT_FALSE(updateWin::returnValue(QStringLiteral("<V>2.1.0"), QStringLiteral("V")));
    EXPECT_FALSE(updateWin::returnValue(QStringLiteral("2.1.0</V>"), QStringLiteral("V")));
}

}  // namespace

#include "update_test.moc"
