/*
 * Checks that the lock's and the settings' error traces reach the log only when filter rules
 * switch on their category at debug level. A platform fixture makes both the secure store and the
 * key-value store fail their reads. That gives the password check and the clipboard copy-and-wipe
 * a failure to trace, and the captured categorized lines must equal each row's list.
 */
#include "core/clipboard/clipboard_service.h"
#include "core/lock/lock_service.h"
#include "log_capture.h"
#include "platform_fixture.h"
#include "test_program.h"

#include <QLoggingCategory>
#include <QTest>

namespace test_log_categories {

// The lock's and the settings' traces are diagnostics: a user who starts the app from a terminal
// sees none of them, and QT_LOGGING_RULES switches each category on.
class TestLogCategories : public QObject
{
    Q_OBJECT

private slots:
    // Filter rules are process-wide, so each row resets them to keep its rules out of the next
    // row.
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }

    void tracesShowOnlyWhenTheirCategoryIsOn_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("lines");

        const QString lockLine = QStringLiteral("quillbox.lock: Error verifying password: keyring is locked (test)");
        const QString settingsLine =
            QStringLiteral("quillbox.settings: Error loading settings: key-value store read failed (test)");
        // With no rules both lines stay hidden, so these debug traces are off by default.
        QTest::newRow("no rules") << QString() << QStringList();
        QTest::newRow("lock on") << QStringLiteral("quillbox.lock.debug=true") << QStringList{lockLine};
        QTest::newRow("settings on") << QStringLiteral("quillbox.settings.debug=true") << QStringList{settingsLine};
        // The wildcard enables both categories, and the lock line comes first because its call
        // runs first.
        QTest::newRow("every category on")
            << QStringLiteral("quillbox.*.debug=true") << QStringList{lockLine, settingsLine};
    }

    void tracesShowOnlyWhenTheirCategoryIsOn()
    {
        QFETCH(QString, rules);
        QFETCH(QStringList, lines);
        PlatformFixture platform;
        platform.secureStore().setFailingReads(true);
        platform.keyValueStore().setFailingReads(true);
        // The rules are set before the capture starts, so every trace below is filtered by this
        // row's rules.
        QLoggingCategory::setFilterRules(rules);

        LogCapture capture;
        QVERIFY(!LockService::verifyPassword("123456"));
        // The copy must still succeed despite the failing reads, and flushPendingWipe runs the
        // pending wipe now so whatever it traces lands inside the capture.
        QVERIFY(ClipboardService::copySecret(QStringLiteral("correct horse")));
        ClipboardService::flushPendingWipe();

        QCOMPARE(capture.categorizedLines(), lines);
    }
};

} // namespace test_log_categories

QUILLBOX_TEST_GUILESS_MAIN(test_log_categories::TestLogCategories)
#include "test_log_categories.moc"
