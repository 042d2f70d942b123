/*
 * Each test gets a fresh fixture and a shown field holding "hunter2 and more" from init, presses
 * Ctrl+C or Ctrl+X through press, and compares what reached the fixture's clipboard with what
 * reached Qt's own. Most tests run twice, once for copy and once for cut, from the rows that
 * addCopyAndCut adds. cleanup destroys the field, then runs any armed wipe at once, then drops the
 * fixture, so that no wipe from one test is left waiting into the next.
 */
#include "core/clipboard/clipboard_service.h"
#include "platform_fixture.h"
#include "test_program.h"
#include "ui/clipboard/secret_line_edit.h"
#include "ui/snack_bar/snack_bar_host.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

namespace test_secret_line_edit_clipboard {

// The secret field's own copy and cut: the clipboard service gets the text, marked secret and
// with its wipe armed, and Qt's clipboard never sees it; no context menu offers a way around that.
class TestSecretLineEditClipboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<PlatformFixture> m_platform;
    std::unique_ptr<SecretLineEdit> m_field;

    void press(bool cut) { QTest::keyClick(m_field.get(), cut ? Qt::Key_X : Qt::Key_C, Qt::ControlModifier); }

    // Adds the copy and cut rows to whichever data function calls it.
    static void addCopyAndCut()
    {
        QTest::addColumn<bool>("cut");
        QTest::newRow("copy") << false;
        QTest::newRow("cut") << true;
    }

private slots:
    void init()
    {
        m_platform = std::make_unique<PlatformFixture>();
        // Qt's clipboard starts empty, so when it is later found empty, that shows this test put
        // nothing there.
        QGuiApplication::clipboard()->clear();
        m_field = std::make_unique<SecretLineEdit>();
        m_field->setText(QStringLiteral("hunter2 and more"));
        m_field->show();
        // Waiting for exposure lets the key clicks reach a field that is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_field.get()));
    }

    void cleanup()
    {
        m_field.reset();
        ClipboardService::flushPendingWipe();
        m_platform.reset();
    }

    void copyAndCutGoThroughTheClipboardService_data() { addCopyAndCut(); }

    void copyAndCutGoThroughTheClipboardService()
    {
        QFETCH(bool, cut);
        // Characters 0 to 6 select "hunter2", seven characters, so a cut leaves " and more".
        m_field->setSelection(0, 7);

        press(cut);

        QCOMPARE(m_platform->clipboard().text(), QStringLiteral("hunter2"));
        QVERIFY(m_platform->clipboard().lastWasSecret());
        QVERIFY(ClipboardService::hasPendingWipe());
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        QCOMPARE(m_field->text(), cut ? QStringLiteral(" and more") : QStringLiteral("hunter2 and more"));
    }

    void nothingIsCopiedWithoutASelection_data() { addCopyAndCut(); }

    void nothingIsCopiedWithoutASelection()
    {
        QFETCH(bool, cut);
        m_field->deselect();

        press(cut);

        QCOMPARE(m_platform->clipboard().writeCount(), 0);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        QCOMPARE(m_field->text(), QStringLiteral("hunter2 and more"));
    }

    // Nothing reached the clipboard: the selection stays where it was, and the user is told.
    void aFailedCopyKeepsTheTextAndSaysSo_data() { addCopyAndCut(); }

    void aFailedCopyKeepsTheTextAndSaysSo()
    {
        QFETCH(bool, cut);
        // Every write to the fixture's clipboard fails from here on, and the field must keep both
        // its text and its selection.
        m_platform->clipboard().setFailingWrites(true);
        m_field->setSelection(0, 7);

        press(cut);

        QCOMPARE(m_field->text(), QStringLiteral("hunter2 and more"));
        QCOMPARE(m_field->selectedText(), QStringLiteral("hunter2"));
        SnackBarHost* snackBars = SnackBarHost::forWindow(m_field.get());
        QVERIFY(snackBars->isShowing());
        QCOMPARE(snackBars->currentText(), QStringLiteral("Failed to copy: the clipboard refused the text (test)"));
        // The shown message is dismissed before cleanup destroys the field.
        snackBars->dismissCurrent();
    }

    void aReadOnlyFieldCopiesButNeverCuts()
    {
        m_field->setReadOnly(true);
        m_field->selectAll();

        // Ctrl+X on a read-only field writes nothing and keeps the text; Ctrl+C then still copies
        // all of it, marked secret.
        press(true);
        QCOMPARE(m_platform->clipboard().writeCount(), 0);
        QCOMPARE(m_field->text(), QStringLiteral("hunter2 and more"));

        press(false);
        QCOMPARE(m_platform->clipboard().text(), QStringLiteral("hunter2 and more"));
        QVERIFY(m_platform->clipboard().lastWasSecret());
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    // Qt's own menu would copy straight to the clipboard, without the secret hint and the wipe.
    void noContextMenuOpens_data()
    {
        QTest::addColumn<QContextMenuEvent::Reason>("reason");
        QTest::newRow("right click") << QContextMenuEvent::Mouse;
        QTest::newRow("menu key") << QContextMenuEvent::Keyboard;
    }

    void noContextMenuOpens()
    {
        QFETCH(QContextMenuEvent::Reason, reason);
        m_field->selectAll();

        QContextMenuEvent request(reason, m_field->rect().center(), m_field->mapToGlobal(m_field->rect().center()));
        QCoreApplication::sendEvent(m_field.get(), &request);
        // Events are processed once more, so that a menu that is posted rather than opened at once
        // would also be found.
        QCoreApplication::processEvents();

        QVERIFY(!m_field->findChild<QMenu*>());
        QVERIFY(!QApplication::activePopupWidget());
    }
};

} // namespace test_secret_line_edit_clipboard

QUILLBOX_TEST_MAIN(test_secret_line_edit_clipboard::TestSecretLineEditClipboard)
#include "test_secret_line_edit_clipboard.moc"
