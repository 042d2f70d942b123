#include "platform/linux/qt_clipboard.h"
#include "test_program.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

namespace test_qt_clipboard {

class TestQtClipboard : public QObject
{
    Q_OBJECT

private slots:
    void aSecretCopyIsMarkedForClipboardManagers()
    {
        QtClipboard clipboard;
        clipboard.setText(QStringLiteral("Mq3-clipboard-probe"), true);
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime != nullptr);
        QCOMPARE(mime->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArrayLiteral("secret"));
        clipboard.setText(QStringLiteral("plain"), false);
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));
    }

    // A reader of the clipboard shares its characters; when the clipboard moves on they are zeroed
    // for every reader, while the string the secret was copied from keeps its own.
    void aSecretCopyIsZeroedWhenTheClipboardMovesOn()
    {
        QtClipboard clipboard;
        const QString copied = QStringLiteral("Mq3-clipboard-probe").repeated(2);
        clipboard.setText(copied, true);
        const QString read = clipboard.text();
        QCOMPARE(read, copied);
        clipboard.setText(QStringLiteral("next"), false);
        QCOMPARE(read, QString(copied.size(), QChar(0)));
        QCOMPARE(copied, QStringLiteral("Mq3-clipboard-probe").repeated(2));
    }
};

} // namespace test_qt_clipboard

QUILLBOX_TEST_MAIN(test_qt_clipboard::TestQtClipboard)
#include "test_qt_clipboard.moc"
