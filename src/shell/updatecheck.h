// The update check: one request over HTTPS for the version file of the running version on the
// maker's update server, and one message about what it says. A modal window that closes on every
// path; the only outside effect is opening the download page when the user accepts the offer.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

#include "mainwindow/layoutbuilder.h"
#include "platform/webrequest.h"
#include "platform/widgets.h"
#include "platform/window.h"

class QProgressBar;
class QPushButton;

class updateWin : public sonaro::Window {
    Q_OBJECT
  public:
    // Shows the window modally; returns once it has closed.
    static void check();
    // The open window, null when there is none.
    static updateWin *existing();

    // The update server: "https://" and the maker's host unless the setting "server" of
    // "Sonaro Prefs/Sonaro Updates.ini" in the user's configuration folder names another.
    static QUrl serverBase();
    static QString defaultHost();
    // Certificates trusted besides the system's (a test server's own), in PEM.
    static void setExtraCertificates(const QByteArray &pem);
    // The wait before the request and the longest the request may take, in milliseconds.
    static void setTimings(int startDelayMs, int timeoutMs);

    // What is asked for: the base, "/updates/", the short version's first word and ".xml".
    static QUrl versionFileUrl(const QUrl &base, const QString &shortVersion);
    // The text between the first opening tag of that name and the next closing tag; none when
    // either is missing.
    static std::optional<QString> returnValue(const QString &content, const QString &tag);
    static QString startTag(const QString &tag) { return QLatin1Char('<') + tag + QLatin1Char('>'); }
    static QString endTag(const QString &tag) { return QStringLiteral("</") + tag + QLatin1Char('>'); }
    // Versions compared part by part as numbers, a missing part counting 0 ("2.1" equals "2.1.0").
    // None when a version is not points and decimal numbers.
    static std::optional<std::vector<int>> versionParts(const QString &version);
    static int compareVersions(const std::vector<int> &a, const std::vector<int> &b);
    // Only an https address on the update server's host is opened.
    static bool acceptableDownload(const QString &address, const QString &makerHost);

    static QString kUpd();
    static QString kCheckStatic();
    static QString kNotContacted(const QString &host);
    static QString kNoModule();
    static QString kBadModule();
    static QString kMakeOnline();
    static QString kCurrentV();
    static QString kPageNotAv();
    static QString kFreeUpgr();
    static QString kTheVrs();
    static QString kIsNow();
    static QString kNewerV();
    static QString kNewerExpl();
    static QString kVersStr();

    QProgressBar *ProgressBar1() const;
    sonaro::StaticText *StaticText1() const {
        return findAs<sonaro::StaticText>(QStringLiteral("StaticText1"));
    }
    QPushButton *PushButton1() const;
    static std::vector<sonaro::ControlSpec> layoutSpecs();

  signals:
    void closed();

  protected:
    void closeEvent(QCloseEvent *e) override;

  private:
    updateWin();
    void Layout();
    void CreateControls();
    void Timer1_Action();
    void PushButton1_Action();
    void requestDone();
    void hp_PageReceived(int httpStatus, const QString &content);
    // code: 103 when the user is to be told to go online, -3205 for a check ended without a word,
    // anything else for the plain "could not be contacted".
    void hp_Error(int code);
    void askUpgrade(const QString &version, const QString &description, const QString &downloadUrl);
    void newerVr(const QString &version);
    void say(const QString &message, const QString &explanation);

    QPointer<sonaro::WebRequest> request_;
};
