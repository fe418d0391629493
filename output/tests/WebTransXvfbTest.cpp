// The web upload's certificate question on a real X server with a window manager, as a user
// meets it: the dialog's 전  송 clicked with the mouse against a server with a self-signed
// certificate, the real question shown with the server and the fingerprint, and Esc on it. The
// server hears nothing of the login, nothing is pinned, and the user is told why nothing was sent.

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "FrmWebTrans.h"
#include "FtpTestServer.h"
#include "WebUpload.h"
#include "kivo/platform/Platform.h"
#include "support/EditorFixture.h"
#include "support/XServerKeys.h"

using namespace kivo::platform;
using namespace kivo::test;

namespace {

void Shot(const QString& name) {
    const QByteArray shots = qgetenv("KIVO_SHOT_DIR");
    if (!shots.isEmpty())
        QProcess::execute("import", {"-window", "root", QString::fromLocal8Bit(shots) + "/" + name});
}

void ClickWithTheMouse(QWidget* widget) {
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    QVERIFY(QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(centre.x()),
                                          QString::number(centre.y()), "click", "1"}) == 0);
}

}  // namespace

class WebTransXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void EscOnTheCertificateQuestionSendsNothing() {
        SelfSignedServerSetup setup;
        FtpServer& server = *setup.Server;
        QVERIFY(server.Port > 0);
        const QString &fingerprint = setup.Fingerprint, &key = setup.Key, &ini = setup.Ini;

        EditorFixture f;
        ScopedServices realBoxes(Services{&RealMessageBoxes()});
        f.Load(TestPhoto(320, 240));

        // Each message box runs its own event loop inside the dialog's, so they are answered
        // from a timer: the next key for each new box, after its picture is taken.
        const QStringList keys = {"Escape", "Return"};
        const QStringList shots = {"ftp-certificate.png", "ftp-declined.png"};
        QStringList texts;
        QPointer<QMessageBox> last;
        bool busy = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (busy || !box || box == last || texts.size() >= keys.size()) return;
            busy = true;
            last = box;
            texts << box->text();
            FocusAtServer(box);
            QTest::qWait(300);  // painted
            Shot(shots[texts.size() - 1]);
            QVERIFY(PressKey(keys[texts.size() - 1]));
            busy = false;
        });
        poll.start();

        QString caption;
        bool passwordHidden = false;
        const bool driven = Drive([&] { f.Click("menu", "웹 올리기"); }, [&](QWidget* w) {
            auto* d = qobject_cast<TWebTransForm*>(w);
            QVERIFY(d);
            passwordHidden = d->edtUserPassword->echoMode() == QLineEdit::Password;
            d->TimeoutSeconds = 10;
            FocusAtServer(d);
            QTest::qWait(300);
            Shot("ftp-dialog.png");
            ClickWithTheMouse(d->btnOK);
            QTRY_VERIFY_WITH_TIMEOUT(texts.size() == keys.size() && !d->Sending() &&
                                         QApplication::activeModalWidget() == d,
                                     15000);
            caption = d->windowTitle();
            d->btnCANCEL->click();
        });
        poll.stop();
        QVERIFY(driven);
        QCOMPARE(texts.size(), keys.size());
        const QString question = texts[0], told = texts[1];
        QVERIFY(passwordHidden);
        QVERIFY2(question.contains(key), qPrintable(question));
        QVERIFY(question.contains(fingerprint.left(47)));
        QVERIFY(question.contains(fingerprint.mid(48)));
        QVERIFY2(told.contains("인증서를 신뢰할 수 없어"), qPrintable(told));
        QVERIFY(told.contains("아이디와 비밀번호는 보내지 않았습니다"));
        QCOMPARE(caption, QString("전송 중 입니다..."));
        QVERIFY(server.Heard().contains("clear AUTH"));
        QVERIFY(!HeardLogin(server.Heard()));
        QVERIFY(LoadUploadSettings(ini).TrustedCertificates.empty());
    }
};

QTEST_MAIN(WebTransXvfbTest)
#include "WebTransXvfbTest.moc"
