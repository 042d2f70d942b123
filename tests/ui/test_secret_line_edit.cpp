/*
 * Checks that a SecretLineEdit lets its text go: a lock empties it, each way of emptying it also
 * clears the undo history, a wipe leaves a string read earlier as it was, and in password mode
 * Ctrl+C puts nothing on the clipboard. Tests that lock the app or read the clipboard make a
 * PlatformFixture first, and the clipboard they read is the fixture's.
 */
#include "core/lock/lock_service.h"
#include "platform_fixture.h"
#include "test_program.h"
#include "ui/clipboard/secret_line_edit.h"

#include <QKeyEvent>
#include <QTest>
#include <functional>

namespace test_secret_line_edit {

using Emptying = std::function<void(SecretLineEdit&)>;
} // namespace test_secret_line_edit

// Registering the function type lets a data column hold each way of emptying and lets QFETCH hand
// it back; the macro has to stand at global scope, which is why the namespace is closed around it.
Q_DECLARE_METATYPE(test_secret_line_edit::Emptying)

namespace test_secret_line_edit {

class TestSecretLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void aLockEmptiesTheField()
    {
        PlatformFixture platform;
        SecretLineEdit field;
        field.setText(QStringLiteral("Lk2-lock-probe"));
        LockService::lockApp();
        // The emptying after a lock may arrive through the event loop, so the check polls rather
        // than reading once.
        QTRY_VERIFY(field.text().isEmpty());
    }

    // A deletion would stay in the undo history for Ctrl+Z to bring back, whichever way the
    // field was emptied: its own wipe, the lock, QLineEdit::clear() through a base pointer or a
    // string-based connection, or the keyboard.
    void emptyingLeavesNothingToUndo_data()
    {
        QTest::addColumn<Emptying>("empty");
        QTest::newRow("wipe") << Emptying([](SecretLineEdit& field) { field.wipe(); });
        QTest::newRow("lock") << Emptying([](SecretLineEdit&) { LockService::lockApp(); });
        QTest::newRow("clear through QLineEdit")
            << Emptying([](SecretLineEdit& field) { static_cast<QLineEdit&>(field).clear(); });
        QTest::newRow("clear by name") << Emptying(
            [](SecretLineEdit& field) { QMetaObject::invokeMethod(&field, "clear"); });
        QTest::newRow("select all and delete") << Emptying([](SecretLineEdit& field) {
            QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(&field, Qt::Key_Delete);
        });
    }

    void emptyingLeavesNothingToUndo()
    {
        QFETCH(Emptying, empty);
        PlatformFixture platform;
        SecretLineEdit field;
        // The text is typed, so that the field has an undo history for the next check to find.
        QTest::keyClicks(&field, QStringLiteral("Un4-typed"));
        QVERIFY(field.isUndoAvailable());

        empty(field);
        QTRY_VERIFY(field.text().isEmpty());

        QVERIFY(!field.isUndoAvailable());
        // Ctrl+Z is pressed as well, so that text brought back by any route would show, not only
        // through isUndoAvailable.
        QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(field.text(), QString());
    }

    void clearingKeepsAStringThatSharesTheText()
    {
        SecretLineEdit field;
        // repeated(2) makes the text at run time rather than leaving it in a literal's static
        // data.
        field.setText(QStringLiteral("Sh8-kept-probe").repeated(2));
        const QString read = field.text();
        field.wipe();
        QCOMPARE(read, QStringLiteral("Sh8-kept-probe").repeated(2));
    }

    void aMaskedFieldCopiesNothing_data()
    {
        QTest::addColumn<QLineEdit::EchoMode>("mode");
        QTest::addColumn<bool>("copied");
        QTest::newRow("shown") << QLineEdit::Normal << true;
        QTest::newRow("masked") << QLineEdit::Password << false;
    }

    void aMaskedFieldCopiesNothing()
    {
        QFETCH(QLineEdit::EchoMode, mode);
        QFETCH(bool, copied);
        PlatformFixture platform;
        SecretLineEdit field;
        field.setEchoMode(mode);
        field.setText(QStringLiteral("147258"));
        field.selectAll();
        QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QCoreApplication::sendEvent(&field, &copy);
        QCOMPARE(platform.clipboard().text(), copied ? QStringLiteral("147258") : QString());
    }
};

} // namespace test_secret_line_edit

QUILLBOX_TEST_MAIN(test_secret_line_edit::TestSecretLineEdit)
#include "test_secret_line_edit.moc"
