#include "application_identity.h"

#include <QGuiApplication>
#include <QTest>

class TestApplicationIdentity : public QObject
{
    Q_OBJECT

private slots:
    void theWindowTitleIsNotExtendedByADisplayName()
    {
        ApplicationIdentity::apply();
        QCOMPARE(QGuiApplication::applicationName(), QStringLiteral("quillbox"));
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("quillbox"));
        // Qt appends a display name to window titles only when one was set; one that was never set
        // follows the application name, so a changed name shows that none was set.
        QGuiApplication::setApplicationName(QStringLiteral("probe"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    }
};

QTEST_MAIN(TestApplicationIdentity)
#include "test_application_identity.moc"
