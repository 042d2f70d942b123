#include "core/clipboard/clipboard_service.h"
#include "platform_fixture.h"
#include "test_program.h"

#include <QTest>

namespace test_clipboard_wipe_delay {

using namespace std::chrono_literals;

// The copy messages promise the wipe after 30 seconds in every language. The service's other
// tests shorten the delay for the whole program, so the promise is held to in a program of its own.
class TestClipboardWipeDelay : public QObject
{
    Q_OBJECT

private slots:
    void aCopyIsWipedThirtySecondsLater()
    {
        PlatformFixture platform;

        QVERIFY(ClipboardService::copyPassword(QStringLiteral("314159")));

        const std::optional<std::chrono::milliseconds> left = ClipboardService::timeToWipe();
        QVERIFY(left);
        QVERIFY2(*left > 29s && *left <= 30s, qPrintable(QString::number(left->count())));
        ClipboardService::flushPendingWipe();
        QVERIFY(!ClipboardService::timeToWipe());
    }
};

} // namespace test_clipboard_wipe_delay

QUILLBOX_TEST_GUILESS_MAIN(test_clipboard_wipe_delay::TestClipboardWipeDelay)
#include "test_clipboard_wipe_delay.moc"
