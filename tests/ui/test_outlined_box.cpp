/*
 * Checks that OutlinedBox::paint draws a filled, outlined rounded box that looks like
 * QPainter::drawRoundedRect of the same box inset by half a pixel. The rows cover a denser screen,
 * a wider outline, a box cut by the canvas edges, and corners larger than the box. Both images
 * start from the same white canvas, and they may differ by at most 2 in any channel of any pixel.
 */
#include "test_program.h"
#include "ui/theme/outlined_box.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QTest>

namespace test_outlined_box {

namespace {

QImage canvas(const QSize& size, double ratio)
{
    // The image holds size times ratio physical pixels, and the device pixel ratio lets both
    // painters work in logical coordinates; at ratio 1.5 the 720 by 860 canvas is 1080 by 1290
    // pixels.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    return image;
}

// The largest difference of one colour channel between two images of one size.
int largestDifference(const QImage& left, const QImage& right)
{
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        // Reads each row as 32-bit pixels, so both images must share one size and a 32-bit format,
        // which canvas() provides.
        const auto* a = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
        }
    }
    return largest;
}

} // namespace

class TestOutlinedBox : public QObject
{
    Q_OBJECT

private slots:
    void itLooksAsTheRasteriserDrawsIt_data()
    {
        QTest::addColumn<QRect>("box");
        QTest::addColumn<double>("radius");
        QTest::addColumn<int>("outlineWidth");
        QTest::addColumn<double>("ratio");
        QTest::newRow("a row") << QRect(12, 8, 600, 56) << 12.0 << 1 << 1.0;
        QTest::newRow("a row on a screen of twice the density") << QRect(12, 8, 600, 56) << 12.0 << 1 << 2.0;
        QTest::newRow("a card held by the pointer") << QRect(0, 4, 700, 300) << 16.0 << 2 << 1.0;
        // The box runs from y -20 to 880, past both the top and the bottom of the 860 pixel
        // canvas, so both ends are clipped.
        QTest::newRow("a card cut by the edges of the view") << QRect(5, -20, 300, 900) << 16.0 << 1 << 1.5;
        // A radius of 12 exceeds half of the 20 pixel width, so the corners must be limited to the
        // box.
        QTest::newRow("a box smaller than its corners") << QRect(3, 3, 20, 30) << 12.0 << 1 << 1.0;
    }

    void itLooksAsTheRasteriserDrawsIt()
    {
        QFETCH(QRect, box);
        QFETCH(double, radius);
        QFETCH(int, outlineWidth);
        QFETCH(double, ratio);
        const QColor fill(250, 248, 255);
        const QPen outline(QColor(200, 196, 208), outlineWidth);
        const QSize size(720, 860);

        QImage expected = canvas(size, ratio);
        QPainter direct(&expected);
        direct.setRenderHint(QPainter::Antialiasing);
        direct.setPen(outline);
        direct.setBrush(fill);
        // Insetting by half a pixel centres a one-pixel pen on the box's outer pixels: the first
        // row's box becomes 12.5, 8.5 with size 599 by 55.
        direct.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        direct.end();

        QImage drawn = canvas(size, ratio);
        QPainter painter(&drawn);
        // As the list's own painter, which draws other shapes too.
        painter.setRenderHint(QPainter::Antialiasing);
        // The painter gets only the antialiasing hint, with no pen or brush, so paint must set its
        // own fill and outline.
        OutlinedBox::paint(painter, box, radius, fill, outline);
        painter.end();

        // The rasteriser's coverage of a corner pixel may round a step apart.
        QVERIFY2(largestDifference(drawn, expected) <= 2,
                 qPrintable(QStringLiteral("differs by %1").arg(largestDifference(drawn, expected))));
    }
};

} // namespace test_outlined_box

QUILLBOX_TEST_MAIN(test_outlined_box::TestOutlinedBox)
#include "test_outlined_box.moc"
