#include "application_identity.h"
#include "test_program.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTest>

namespace test_application_identity {

class TestApplicationIdentity : public QObject
{
    Q_OBJECT

private slots:
    void theWindowTitleIsNotExtendedByADisplayName()
    {
        ApplicationIdentity::apply();
        QCOMPARE(QGuiApplication::applicationName(), QStringLiteral("quillbox"));
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("com.quillbox.app"));
        // Qt appends a display name to window titles only when one was set; one that was never set
        // follows the application name, so a changed name shows that none was set.
        QGuiApplication::setApplicationName(QStringLiteral("probe"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    }

    void windowsShowTheAppIcon()
    {
        ApplicationIdentity::apply();
        const QImage icon = QGuiApplication::windowIcon().pixmap(QSize(64, 64)).toImage();
        QCOMPARE(icon.size(), QSize(64, 64));
        // The tile's colour at its centre line, where the padlock leaves it showing.
        QVERIFY2(qAlpha(icon.pixel(6, 32)) == 255, "the icon is not drawn");
    }
};

} // namespace test_application_identity

QUILLBOX_TEST_MAIN(test_application_identity::TestApplicationIdentity)
#include "test_application_identity.moc"
