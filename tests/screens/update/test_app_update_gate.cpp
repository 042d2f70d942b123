/*
 * Drives an AppUpdateGate against a loopback SchemaServer that serves a JSON document with a root
 * version and a list of per-platform download entries, and checks whether the gate swaps the app's
 * widget tree for an UpdateRequiredDialog. Each test builds a GateUnderTest, shows the gate, and
 * waits for the service's checked signal before it inspects the tree, the dialog, the URL launcher
 * and the counted quits. No request goes out before the gate is shown. PlatformFixture supplies
 * the installed version 1.2.3 and a URL launcher whose acceptance a test can switch, and init
 * resets both before every test.
 */
#include "platform_fixture.h"
#include "schema_server.h"
#include "screens/update/app_update_gate.h"
#include "screens/update/update_required_dialog.h"
#include "test_program.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace test_app_update_gate {

using namespace std::chrono_literals;

namespace {

using Response = std::optional<SchemaServer::Response>;

// Wraps a status code and a body into a server reply and leaves the reply's third member unset.
Response schemaResponse(int status, const QByteArray& body)
{
    return SchemaServer::Response{status, body, std::nullopt};
}

// Builds a 200 reply whose platforms array holds only the given entry. For example, linuxEntry(E,
// "1.2.3") serves {"version":"1.2.3","platforms":[E]}. The default root version 9.9.9 is newer
// than the installed 1.2.3, so the default offers an update.
Response linuxEntry(const char* entry, const char* rootVersion = "9.9.9")
{
    return schemaResponse(200, QByteArray(R"({"version":")") + rootVersion + R"(","platforms":[)" + entry + "]}");
}

// A gate around a stand-in for the rest of the app, checking against a loopback host with a short
// deadline and counting its quits instead of ending the test.
struct GateUnderTest
{
    SchemaServer server;
    // QPointer lets the tests see this widget, and the line edit below it, destroyed once the gate
    // replaces the tree.
    QPointer<QWidget> child = new QWidget;
    QPointer<QLineEdit> grandchild = new QLineEdit(child);
    // Held in a unique_ptr so destroyingTheGateMidRequestIsClean can delete the gate while its
    // request is still pending.
    std::unique_ptr<AppUpdateGate> gate = std::make_unique<AppUpdateGate>(child);
    // Records each checked emission. showAndWaitForAnswer waits on it, and
    // checksOnceWhenFirstShown counts it.
    QSignalSpy answers{&gate->service(), &AppUpdateService::checked};
    int quits = 0;

    // The 300 ms deadline lets a silent host end the check well inside the 5 s wait. The quit
    // action only counts, so a gate that quits leaves the test process running.
    explicit GateUnderTest(const Response& response)
    {
        server.response = response;
        gate->service().setSchemaUrl(server.schemaUrl());
        gate->service().setDeadline(300ms);
        gate->setQuitAction([this] { ++quits; });
        gate->resize(800, 600);
    }

    // Showing the gate starts the check. Returns false if no checked signal arrives within 5000
    // ms.
    bool showAndWaitForAnswer()
    {
        gate->show();
        return answers.wait(5000);
    }

    // Both lookups search the gate's children, so a null result means the gate holds no dialog or
    // no download button.
    UpdateRequiredDialog* dialog() const { return gate->findChild<UpdateRequiredDialog*>(); }
    QPushButton* downloadButton() const
    {
        return gate->findChild<QPushButton*>(QStringLiteral("updateDownloadButton"));
    }
};

} // namespace

class TestAppUpdateGate : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void answer_data();
    void answer();
    void dialogShowsTheOfferedVersion();
    void dialogCannotBeDismissed();
    void downloadOpensThePageAndQuits();
    void downloadThatDoesNotOpenKeepsTheDialog();
    void checksOnceWhenFirstShown();
    void testModeKeepsTheTreeWithoutARequest();
    void destroyingTheGateMidRequestIsClean();

private:
    PlatformFixture m_platform;
};

// Runs before every test. It clears the test-mode variable that
// testModeKeepsTheTreeWithoutARequest sets, restores acceptance after
// downloadThatDoesNotOpenKeepsTheDialog turns it off, and empties the opened list so the counts
// start at zero.
void TestAppUpdateGate::init()
{
    qunsetenv("QUILLBOX_TEST_MODE");
    m_platform.packageInfo().versionText = QStringLiteral("1.2.3");
    m_platform.urlLauncher().opened.clear();
    m_platform.urlLauncher().accept = true;
}

// Only a root version newer than 1.2.3, with a linux entry and an https address, is expected to
// replace the tree. An equal or older version, a missing platform, cut-off JSON, a 503 even with a
// valid body, a silent host, and file: or javascript: addresses all leave the app in place.
void TestAppUpdateGate::answer_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<bool>("replaced");

    QTest::newRow("newer version") << linuxEntry(R"({"name":"linux","url":"https://example.com/d"})") << true;
    QTest::newRow("same version") << linuxEntry(R"({"name":"linux","url":"https://example.com/d"})", "1.2.3") << false;
    QTest::newRow("older version") << linuxEntry(R"({"name":"linux","url":"https://example.com/d"})", "1.2.2") << false;
    QTest::newRow("platform missing") << linuxEntry(R"({"name":"macos","url":"https://example.com/d"})") << false;
    QTest::newRow("not JSON") << schemaResponse(200, "{\"version\":") << false;
    QTest::newRow("HTTP error")
        << schemaResponse(503, R"({"version":"9.9.9","platforms":[{"name":"linux","url":"https://e.com"}]})") << false;
    // An empty Response gives the server nothing to reply with, so here the answer comes from the
    // 300 ms deadline.
    QTest::newRow("host never answers") << Response() << false;
    QTest::newRow("file address") << linuxEntry(R"({"name":"linux","url":"file:///etc/passwd"})") << false;
    QTest::newRow("script address") << linuxEntry(R"({"name":"linux","url":"javascript:alert(1);"})") << false;
}

// The wait must succeed in every row, so a failed check still emits checked. A replacement
// destroys the child and its descendants and leaves a visible dialog and an offer. Otherwise the
// child stays visible, with no dialog and no offer.
void TestAppUpdateGate::answer()
{
    QFETCH(Response, response);
    QFETCH(bool, replaced);

    GateUnderTest subject(response);
    QVERIFY(subject.showAndWaitForAnswer());

    if (replaced) {
        QVERIFY2(!subject.child, "the rest of the app is still there");
        QVERIFY(!subject.grandchild);
        QVERIFY(subject.dialog());
        QVERIFY(subject.dialog()->isVisible());
        QVERIFY(subject.gate->offer().has_value());
    } else {
        QVERIFY(subject.child);
        QVERIFY(subject.child->isVisible());
        QVERIFY(!subject.dialog());
        QVERIFY(!subject.gate->offer().has_value());
    }
}

void TestAppUpdateGate::dialogShowsTheOfferedVersion()
{
    // The message names the entry's own version, build suffix included, rather than the root's
    // 9.9.9.
    GateUnderTest subject(linuxEntry(R"({"name":"linux","version":"3.1.0+12","url":"https://example.com/d"})"));
    QVERIFY(subject.showAndWaitForAnswer());
    QVERIFY(subject.dialog());

    QCOMPARE(subject.dialog()->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
             QStringLiteral("Update required"));
    QCOMPARE(subject.dialog()->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
             QStringLiteral("Version 3.1.0+12 is available. Download it to continue using the app."));
    QCOMPARE(subject.downloadButton()->text(), QStringLiteral("Download"));
}

void TestAppUpdateGate::dialogCannotBeDismissed()
{
    GateUnderTest subject(linuxEntry(R"({"name":"linux","url":"https://example.com/d"})"));
    QVERIFY(subject.showAndWaitForAnswer());
    QPointer<UpdateRequiredDialog> dialog = subject.dialog();
    QVERIFY(dialog);

    // Escape on the dialog and a click near the gate's top-left corner are both tried. After 300
    // ms the dialog must still exist and be visible, and nothing may have quit.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::mouseClick(subject.gate.get(), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::qWait(300);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(subject.quits, 0);
}

void TestAppUpdateGate::downloadOpensThePageAndQuits()
{
    // The uppercase platform name and the spaces around the address are accepted. The address is
    // opened trimmed, and exactly one quit follows.
    GateUnderTest subject(linuxEntry(R"({"name":"LINUX","url":"  https://example.com/download?v=9  "})"));
    QVERIFY(subject.showAndWaitForAnswer());
    QVERIFY(subject.downloadButton());

    QTest::mouseClick(subject.downloadButton(), Qt::LeftButton);
    QCOMPARE(m_platform.urlLauncher().opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/download?v=9"))});
    QCOMPARE(subject.quits, 1);
}

void TestAppUpdateGate::downloadThatDoesNotOpenKeepsTheDialog()
{
    GateUnderTest subject(linuxEntry(R"({"name":"linux","url":"https://example.com/d"})"));
    QVERIFY(subject.showAndWaitForAnswer());
    // With the launcher refusing, the click still records one open attempt, but it must neither
    // quit nor remove the dialog. Once acceptance is back, a second click opens and quits.
    m_platform.urlLauncher().accept = false;

    QTest::mouseClick(subject.downloadButton(), Qt::LeftButton);
    QCOMPARE(m_platform.urlLauncher().opened.size(), 1);
    QCOMPARE(subject.quits, 0);
    QTest::qWait(300);
    QVERIFY(subject.dialog());
    QVERIFY(subject.dialog()->isVisible());

    m_platform.urlLauncher().accept = true;
    QTest::mouseClick(subject.downloadButton(), Qt::LeftButton);
    QCOMPARE(m_platform.urlLauncher().opened.size(), 2);
    QCOMPARE(subject.quits, 1);
}

void TestAppUpdateGate::checksOnceWhenFirstShown()
{
    GateUnderTest subject(linuxEntry(R"({"name":"linux","url":"https://example.com/d"})", "1.0.0"));
    // Waits 100 ms without showing the gate, to prove that construction alone sends nothing.
    QTest::qWait(100);
    QVERIFY2(subject.server.requests.isEmpty(), "checked before the gate was shown");

    QVERIFY(subject.showAndWaitForAnswer());
    // Hiding and showing again must not start a second check, so the counts stay at one request
    // and one answer.
    subject.gate->hide();
    subject.gate->show();
    QTest::qWait(100);
    QCOMPARE(subject.server.requests.size(), 1);
    QCOMPARE(subject.answers.size(), 1);
}

void TestAppUpdateGate::testModeKeepsTheTreeWithoutARequest()
{
    // With the test-mode variable set, checked is still emitted, so the wait succeeds, but the
    // server sees no request and the child survives.
    qputenv("QUILLBOX_TEST_MODE", "true");
    GateUnderTest subject(linuxEntry(R"({"name":"linux","url":"https://example.com/d"})"));
    QVERIFY(subject.showAndWaitForAnswer());
    QTest::qWait(100);

    QVERIFY(subject.server.requests.isEmpty());
    QVERIFY(subject.child);
    QVERIFY(!subject.dialog());
}

void TestAppUpdateGate::destroyingTheGateMidRequestIsClean()
{
    GateUnderTest subject(Response{});
    subject.gate->show();
    // QTRY_COMPARE polls until the request is pending. The gate is then destroyed and the test
    // waits past the 300 ms deadline, and the child must have gone with the gate.
    QTRY_COMPARE(subject.server.requests.size(), 1);

    subject.gate.reset();
    QTest::qWait(400);
    QVERIFY(!subject.child);
}

} // namespace test_app_update_gate

// Provides main for this test class. The moc include below is needed because the Q_OBJECT class is
// defined in this .cpp file.
QUILLBOX_TEST_MAIN(test_app_update_gate::TestAppUpdateGate)
#include "test_app_update_gate.moc"
