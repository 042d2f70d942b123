#include "core/lock/lock_service.h"
#include "platform_fixture.h"
#include "ui/controls/secret_line_edit.h"

#include <QKeyEvent>
#include <QTest>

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
        QTRY_VERIFY(field.text().isEmpty());
    }

    // A deletion would stay in the undo history for Ctrl+Z to bring back.
    void clearingLeavesNothingToUndo()
    {
        SecretLineEdit field;
        QTest::keyClicks(&field, QStringLiteral("Un4-typed"));
        QVERIFY(field.isUndoAvailable());
        field.clear();
        QVERIFY(field.text().isEmpty());
        QVERIFY(!field.isUndoAvailable());
        field.undo();
        QVERIFY(field.text().isEmpty());
    }

    void clearingKeepsAStringThatSharesTheText()
    {
        SecretLineEdit field;
        field.setText(QStringLiteral("Sh8-kept-probe").repeated(2));
        const QString read = field.text();
        field.clear();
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

QTEST_MAIN(TestSecretLineEdit)
#include "test_secret_line_edit.moc"
