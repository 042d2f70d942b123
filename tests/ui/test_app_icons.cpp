/*
 * Checks that each key of the AppIcon enum renders to a 24 by 24 pixmap with at least one pixel
 * that is not fully transparent; the data function lists the keys through QMetaEnum, so the rows
 * follow the enum as declared.
 */
#include "test_program.h"
#include "ui/theme/app_icons.h"

#include <QImage>
#include <QMetaEnum>
#include <QTest>

namespace test_app_icons {

namespace {

int inkedPixels(const QImage& image)
{
    int count = 0;
    // Any alpha above zero counts, so faint anti-aliased edges count as ink too.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return count;
}

} // namespace

class TestAppIcons : public QObject
{
    Q_OBJECT

private slots:
    void everyIconDrawsFromItsResource_data()
    {
        QTest::addColumn<AppIcon>("icon");
        const QMetaEnum icons = QMetaEnum::fromType<AppIcon>();
        for (int index = 0; index < icons.keyCount(); ++index)
            QTest::newRow(icons.key(index)) << static_cast<AppIcon>(icons.value(index));
    }

    void everyIconDrawsFromItsResource()
    {
        QFETCH(AppIcon, icon);
        const QImage image = AppIcons::icon(icon, Qt::black).pixmap(24, 24).toImage();
        QVERIFY2(inkedPixels(image) > 0, "the icon draws nothing: its SVG file is missing or unreadable");
    }
};

} // namespace test_app_icons

QUILLBOX_TEST_MAIN(test_app_icons::TestAppIcons)
#include "test_app_icons.moc"
