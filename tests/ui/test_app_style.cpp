/*
 * Tests two things of the light theme's style: which widgets it makes Tab stops once polished, and
 * where a button with an icon draws it against its label. The button test gives the button a red
 * icon, finds icon and label by colour with Ink::bounds in a band across the button's grab, and
 * checks that the icon leads the label in the layout direction, stands close to it, and that the
 * pair is centred. cleanup puts back the application's layout direction that each row changes.
 */
#include "ink.h"
#include "test_program.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <functional>
#include <memory>

namespace test_app_style {

namespace {

// An icon no text colour of the theme comes near, so its pixels tell apart from the label's.
QIcon redSquare()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

bool isIconRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

using MakeWidget = std::function<QWidget*()>;

} // namespace

} // namespace test_app_style

// Declared so that QTest can carry the factories as a data column; each row then builds its widget
// fresh inside the test.
Q_DECLARE_METATYPE(test_app_style::MakeWidget)

namespace test_app_style {

class TestAppStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::lightTheme().applyTo(*qApp); }
    void cleanup() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    // A page's scroll area only holds controls; as a Tab stop of its own it would take the focus
    // without showing where it is.
    void onlyWhatTakesInputIsATabStop_data()
    {
        QTest::addColumn<MakeWidget>("make");
        QTest::addColumn<bool>("tabStop");
        QTest::newRow("scroll area") << MakeWidget([] { return new QScrollArea; }) << false;
        QTest::newRow("list") << MakeWidget([] { return new QListWidget; }) << true;
        QTest::newRow("multi-line field") << MakeWidget([] { return new QPlainTextEdit; }) << true;
    }

    void onlyWhatTakesInputIsATabStop()
    {
        QFETCH(MakeWidget, make);
        QFETCH(bool, tabStop);
        const std::unique_ptr<QWidget> widget(make());
        // Polishing first lets the applied theme's style set the focus policy before it is read.
        widget->ensurePolished();
        QCOMPARE(bool(widget->focusPolicy() & Qt::TabFocus), tabStop);
    }

    void aButtonKeepsItsIconBesideItsLabel_data()
    {
        QTest::addColumn<ButtonVariant>("variant");
        QTest::addColumn<int>("width");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("text");
        const QString english = QStringLiteral("Add Entry");
        const QString arabic = QStringLiteral("إضافة إدخال");
        // 0 is the button's own width; the wide ones stand for buttons stretched across a card.
        QTest::newRow("outlined, wide, left to right") << ButtonVariant::Outlined << 400 << Qt::LeftToRight << english;
        QTest::newRow("outlined, wide, right to left") << ButtonVariant::Outlined << 400 << Qt::RightToLeft << arabic;
        QTest::newRow("Latin label, right to left") << ButtonVariant::Outlined << 400 << Qt::RightToLeft << english;
        QTest::newRow("filled, own width, right to left") << ButtonVariant::Filled << 0 << Qt::RightToLeft << arabic;
        QTest::newRow("tonal, wide, right to left") << ButtonVariant::Tonal << 300 << Qt::RightToLeft << arabic;
        QTest::newRow("text, own width, right to left") << ButtonVariant::Text << 0 << Qt::RightToLeft << arabic;
    }

    void aButtonKeepsItsIconBesideItsLabel()
    {
        QFETCH(ButtonVariant, variant);
        QFETCH(int, width);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, text);
        QGuiApplication::setLayoutDirection(direction);
        QPushButton button(text);
        button.setIcon(redSquare());
        AppTheme::setButtonVariant(&button, variant);
        // A width of 0 takes the size hint's width, the button at its own size; the height is
        // always the hint's.
        button.resize(width ? width : button.sizeHint().width(), button.sizeHint().height());
        const QImage image = button.grab().toImage();

        // A band across the middle, clear of the rounded border.
        const int middle = image.height() / 2;
        const QRect band(3, middle - 8, image.width() - 6, 16);
        // The background is sampled at x 5 of the middle row, just inside the band; anything
        // differing from it that is not red counts as label.
        const QRgb background = image.pixel(5, middle);
        const QRect icon = Ink::bounds(image, band, isIconRed);
        const QRect label = Ink::bounds(
            image, band, [picks = Ink::differingFrom(background)](QRgb p) { return picks(p) && !isIconRed(p); });
        QVERIFY2(!icon.isEmpty() && !label.isEmpty(), "both the icon and the label are drawn");

        const bool leftToRight = direction == Qt::LeftToRight;
        // The distance between icon and label on the reading side: left to right it is
        // label.left() minus icon.right(), so icon 10..25 and label 32..90 give 7, inside the
        // allowed 1 to 12; a negative value means they swapped sides.
        const int gap = leftToRight ? label.left() - icon.right() : icon.left() - label.right();
        QVERIFY2(gap > 0 && gap <= 12, qPrintable(QStringLiteral("icon %1..%2, label %3..%4: the icon leads the label "
                                                                 "and stands next to it")
                                                      .arg(icon.left())
                                                      .arg(icon.right())
                                                      .arg(label.left())
                                                      .arg(label.right())));
        const QRect group = icon | label;
        const int before = group.left();
        // Margins are measured from the group to the image's edges: a 400 px image with the group
        // at 150..249 gives 150 before and 400 - 1 - 249 = 150 after; a difference over 4 px means
        // the pair is pushed to one side.
        const int after = image.width() - 1 - group.right();
        QVERIFY2(std::abs(before - after) <= 4,
                 qPrintable(QStringLiteral("%1 px before the group, %2 px after it").arg(before).arg(after)));
    }
};

} // namespace test_app_style

QUILLBOX_TEST_MAIN(test_app_style::TestAppStyle)
#include "test_app_style.moc"
