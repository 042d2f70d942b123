/*
 * Tests the single focus ring the app keeps for keyboard focus, fetched from the application
 * through ring(). The ring must contrast with every surface it can sit on, using the accessibility
 * contrast ratio computed here. It must follow Tab focus and enclose the control, draw whole at
 * every edge, and take a pill or rounded-rectangle shape to match its control. Focused buttons and
 * sidebar items must paint nothing of their own for focus. The ring must clear on mouse focus,
 * hiding or deletion, and outlive the window that held it. The light theme is applied once before
 * any test, and Shown builds each window.
 */
#include "test_program.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/toggle_switch.h"
#include "ui/navigation/nav_item_button.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/focus_ring.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>

namespace test_focus_ring {

using namespace Qt::StringLiterals;

namespace {

// The contrast ratio of two opaque colours, as the accessibility guidelines define it.
double relativeLuminance(const QColor& color)
{
    // Converts a gamma-encoded channel in 0..1 to linear light, with a straight segment below
    // 0.04045 and a power curve above it; for example 0.5 becomes ((0.5 + 0.055) / 1.055)^2.4,
    // about 0.214.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1.0 and black gives 0.0.
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// The larger luminance is always the numerator, so the ratio runs from 1 (equal colours) to 21
// (black on white: 1.05 / 0.05), whatever the argument order; 3.0 is the threshold used
// throughout.
double contrast(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A window on the page background with the given controls, the first of them focused by Tab.
struct Shown
{
    // The layout reparents every control into the window, so each control is deleted with the
    // Shown object at the end of its scope; the height allows 80 pixels per control.
    explicit Shown(const QList<QWidget*>& controls, int margin = 24)
    {
        // Makes the window paint its palette background, so grab() shows the page colour around
        // the ring rather than nothing.
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(margin, margin, margin, margin);
        layout->setSpacing(16);
        for (QWidget* control : controls)
            layout->addWidget(control);
        window.resize(320, 80 * controls.size());
        window.show();
        // The window must be active before focus and Tab key presses take effect; the wait blocks
        // until the window system reports it active.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
};

// Dereferenced without a check, so every test relies on a ring existing for qApp once initTestCase
// has applied the theme.
FocusRing& ring()
{
    return *FocusRing::of(*qApp);
}

// A column that holds its control flush with its own edges, as a field under its label does.
QWidget* flushIn(QWidget* control)
{
    // Zero margins put the control's edges exactly on the column's edges, so a ring drawn outside
    // the control also falls outside the column.
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control);
    return column;
}

QPushButton* buttonOf(ButtonVariant variant)
{
    auto* button = new QPushButton(QStringLiteral("Stop receiving"));
    AppTheme::setButtonVariant(button, variant);
    return button;
}

} // namespace

class TestFocusRing : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all test functions, so every colour lookup and every grab below is made in
    // the light theme.
    void initTestCase() { AppTheme::lightTheme().applyTo(*qApp); }

    void theRingStandsOutFromEverySurface_data()
    {
        using namespace AppColors;
        QTest::addColumn<QColor>("surface");
        // What a focused control can sit on, and the fills of the controls the ring hugs.
        QTest::newRow("page background") << pageBackground();
        QTest::newRow("card, sheet, dialog") << surface();
        QTest::newRow("surface container") << surfaceContainer();
        QTest::newRow("surface variant") << surfaceVariant();
        QTest::newRow("tonal button") << primaryContainer();
        QTest::newRow("filled button") << primary();
        QTest::newRow("pressed filled button") << primaryPressed();
        QTest::newRow("destructive button") << error();
        QTest::newRow("snack bar") << inverseSurface();
        QTest::newRow("camera view") << QColor(Qt::black);
    }

    // A row passes when either band reaches 3:1, because one band standing out is enough to show
    // the ring; for example a ring at 1.2:1 and a gap at 4.5:1 give 4.5 and pass.
    void theRingStandsOutFromEverySurface()
    {
        QFETCH(QColor, surface);
        const double ring = contrast(AppColors::focusRing(), surface);
        const double gap = contrast(AppColors::focusRingGap(), surface);
        QVERIFY2(std::max(ring, gap) >= 3.0, qPrintable(QStringLiteral("ring %1:1, gap %2:1 against %3")
                                                            .arg(ring, 0, 'f', 2)
                                                            .arg(gap, 0, 'f', 2)
                                                            .arg(surface.name())));
    }

    void theTwoBandsStandOutFromEachOther()
    {
        // The boundary between the two bands must also be visible, so the ring reads as one
        // outline on any surface.
        QVERIFY(contrast(AppColors::focusRing(), AppColors::focusRingGap()) >= 3.0);
    }

    void tabShowsTheRingAroundTheFocusedControl_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("outlined button") << "outlined";
        QTest::newRow("text button") << "text";
        QTest::newRow("filled button") << "filled";
        QTest::newRow("icon button") << "icon";
        QTest::newRow("switch") << "switch";
        QTest::newRow("field") << "field";
    }

    void tabShowsTheRingAroundTheFocusedControl()
    {
        QFETCH(QString, kind);
        QWidget* control = nullptr;
        // Kinds other than icon, switch and field become push buttons; any kind not named text or
        // filled falls through to the outlined variant.
        if (kind == QLatin1String("icon")) {
            control = new IconButton(AppIcon::Lock, QStringLiteral("Lock"), QStringLiteral("lock"));
        } else if (kind == QLatin1String("switch")) {
            control = new ToggleSwitch;
        } else if (kind == QLatin1String("field")) {
            control = new QLineEdit;
        } else {
            auto* button = new QPushButton(QStringLiteral("Add New Category"));
            AppTheme::setButtonVariant(button, kind == QLatin1String("text")     ? ButtonVariant::Text
                                               : kind == QLatin1String("filled") ? ButtonVariant::Filled
                                                                                 : ButtonVariant::Outlined);
            control = button;
        }
        // A field ahead of the control gives Tab something to move from, so the control gets focus
        // from a real Tab key press.
        auto* before = new QLineEdit;
        Shown shown({before, control});
        // Focus arrives here for a reason other than Tab, so the ring shown after the key press
        // comes only from that key press.
        before->setFocus(Qt::OtherFocusReason);

        QTest::keyClick(before, Qt::Key_Tab);

        QVERIFY(control->hasFocus());
        QCOMPARE(ring().target(), control);
        const QRect around = ring().frame()->geometry();
        // Containment means the ring frame lies on or outside the control on every side and covers
        // none of it.
        QVERIFY(around.contains(control->geometry()));
        // The dark band, halfway along the control's top edge, as the screen shows it.
        const QImage image = shown.window.grab().toImage();
        // Samples the ring's top row above the middle of the control, and the page three pixels
        // above the ring, outside it.
        const QPoint probe(control->geometry().center().x(), around.top());
        const QColor drawn = image.pixelColor(probe);
        const QColor page = image.pixelColor(probe.x(), around.top() - 3);
        QVERIFY2(contrast(drawn, page) >= 3.0,
                 qPrintable(QStringLiteral("ring %1 on %2").arg(drawn.name(), page.name())));
    }

    // A zero margin puts the control at the window's edge; the column rows put it flush with a
    // parent that is no larger than the control.
    void theRingIsWholeAtEveryEdge_data()
    {
        QTest::addColumn<bool>("field");
        QTest::addColumn<bool>("inColumn");
        QTest::addColumn<int>("margin");
        QTest::newRow("field flush with its column") << true << true << 24;
        QTest::newRow("button flush with its column") << false << true << 24;
        QTest::newRow("button at the window's edge") << false << false << 0;
        QTest::newRow("field at the window's edge") << true << true << 0;
    }

    void theRingIsWholeAtEveryEdge()
    {
        QFETCH(bool, field);
        QFETCH(bool, inColumn);
        QFETCH(int, margin);
        // The cast gives both branches of the conditional the same type, QWidget*.
        QWidget* control = field ? static_cast<QWidget*>(new QLineEdit) : buttonOf(ButtonVariant::Filled);
        Shown shown({inColumn ? flushIn(control) : control}, margin);

        // Setting focus with the Tab reason stands in for a Tab key press; the ring responds to
        // that reason.
        control->setFocus(Qt::TabFocusReason);

        QCOMPARE(ring().target(), control);
        // Maps the frame's origin into window coordinates, so the rectangle matches the pixels of
        // the grabbed window whatever the frame's parent is.
        const QRect around(ring().frame()->mapTo(&shown.window, QPoint(0, 0)), ring().frame()->size());
        const QImage image = shown.window.grab().toImage();
        const QPoint middle = around.center();
        // One pixel in from the ring's outer edge, halfway along each side: the dark band.
        const QList<std::pair<const char*, QPoint>> sides = {{"top", {middle.x(), around.top() + 1}},
                                                             {"bottom", {middle.x(), around.bottom() - 1}},
                                                             {"left", {around.left() + 1, middle.y()}},
                                                             {"right", {around.right() - 1, middle.y()}}};
        for (const auto& [side, probe] : sides) {
            const QColor drawn = image.pixelColor(probe);
            // Requires the exact ring colour, so a band that is clipped or blended into the page
            // at any side fails.
            QVERIFY2(drawn == AppColors::focusRing(),
                     qPrintable(QStringLiteral("%1 side shows %2").arg(QLatin1String(side), drawn.name())));
        }
    }

    void aFocusedButtonDrawsNoFrameOfItsOwn_data()
    {
        // The variant is stored as a plain int column and converted back with
        // ButtonVariant(variant) when fetched.
        QTest::addColumn<int>("variant");
        QTest::newRow("outlined") << int(ButtonVariant::Outlined);
        QTest::newRow("filled") << int(ButtonVariant::Filled);
        QTest::newRow("text") << int(ButtonVariant::Text);
        QTest::newRow("destructive") << int(ButtonVariant::Destructive);
    }

    void aFocusedButtonDrawsNoFrameOfItsOwn()
    {
        QFETCH(int, variant);
        QPushButton* button = buttonOf(ButtonVariant(variant));
        auto* before = new QLineEdit;
        Shown shown({before, button});
        before->setFocus(Qt::TabFocusReason);
        // Captured before Tab moves the focus; an identical grab afterwards shows the button
        // paints nothing different when focused.
        const QImage unfocused = button->grab().toImage();

        QTest::keyClick(before, Qt::Key_Tab);

        QVERIFY(button->hasFocus());
        QCOMPARE(ring().target(), button);
        QCOMPARE(button->grab().toImage(), unfocused);
    }

    // A sidebar item draws only its background; the ring around it is the one ring of the app.
    void aFocusedNavigationItemDrawsNoRingOfItsOwn()
    {
        auto* before = new QLineEdit;
        auto* item = new NavItemButton(AppIcon::Shield, NavItemButton::Arrangement::IconBesideLabel, u"item"_s);
        item->setText(u"Security"_s);
        Shown shown({before, item});
        before->setFocus(Qt::TabFocusReason);
        // Same check as for buttons: the grab of the focused item must equal its unfocused grab
        // pixel for pixel.
        const QImage unfocused = item->grab().toImage();

        QTest::keyClick(before, Qt::Key_Tab);

        QVERIFY(item->hasFocus());
        QCOMPARE(ring().target(), item);
        QCOMPARE(item->grab().toImage(), unfocused);
    }

    void theRingFollowsTheShapeOfTheControl_data()
    {
        QTest::addColumn<bool>("navigationItem");
        QTest::addColumn<int>("nearestCorner");
        QTest::addColumn<int>("farthestCorner");
        // Along the diagonal from the ring's corner, where its outer edge begins: a pill's curve
        // starts far in, where it would leave a rectangle's corners outside; the ring of a
        // rectangle with small rounded corners begins close by.
        QTest::newRow("pill around a push button") << false << 6 << 10;
        // The sidebar row expects the edge within 2 to 5 diagonal steps of the corner, against 6
        // to 10 for the pill.
        QTest::newRow("rounded rectangle around a sidebar item") << true << 2 << 5;
    }

    void theRingFollowsTheShapeOfTheControl()
    {
        QFETCH(bool, navigationItem);
        QFETCH(int, nearestCorner);
        QFETCH(int, farthestCorner);
        auto* before = new QLineEdit;
        QAbstractButton* item = nullptr;
        if (navigationItem)
            item = new NavItemButton(AppIcon::Shield, NavItemButton::Arrangement::IconBesideLabel, u"item"_s);
        else
            item = new QPushButton;
        item->setText(u"Security"_s);
        // A fixed height gives both shapes the same height, so only the corner shape changes the
        // step count.
        item->setFixedHeight(44);
        Shown shown({before, item});
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(ring().target(), item);

        const QPoint corner = ring().frame()->mapTo(&shown.window, QPoint(0, 0));
        const QImage image = shown.window.grab().toImage();
        int step = 0;
        // Walks diagonally in from the frame's top-left corner until a pixel is close to the ring
        // colour (contrast at most 1.5), giving up after 12 steps. For a corner radius r the arc
        // crosses the diagonal about 0.29 r in, so a radius of 24 gives about 7 steps.
        while (step < 12 && contrast(image.pixelColor(corner + QPoint(step, step)), AppColors::focusRing()) > 1.5)
            ++step;
        QVERIFY2(step >= nearestCorner && step <= farthestCorner, qPrintable(QString::number(step)));
    }

    void aClickMovesTheFocusWithoutARing()
    {
        auto* button = new QPushButton(QStringLiteral("Generate New Password"));
        auto* field = new QLineEdit;
        Shown shown({field, button});
        field->setFocus(Qt::TabFocusReason);
        QCOMPARE(ring().target(), field);

        // A mouse click gives focus for the mouse reason, and the ring then targets nothing.
        QTest::mouseClick(button, Qt::LeftButton);

        QVERIFY(button->hasFocus());
        QCOMPARE(ring().target(), nullptr);
    }

    void theRingGoesWithTheFocusAndTheControl()
    {
        auto* first = new QPushButton(QStringLiteral("First"));
        auto* second = new QPushButton(QStringLiteral("Second"));
        Shown shown({first, second});
        first->setFocus(Qt::TabFocusReason);

        // The second button is hidden first, so the focus leaving the first button has no visible
        // button to move to.
        second->hide();
        first->hide();
        QCOMPARE(ring().target(), nullptr);
        QVERIFY(!ring().frame()->isVisible());

        second->show();
        second->setFocus(Qt::TabFocusReason);
        QCOMPARE(ring().target(), second);
        // Deleting the targeted control must clear the target, so the ring is left holding no
        // destroyed widget.
        delete second;
        QCOMPARE(ring().target(), nullptr);
    }

    void theRingOutlivesTheParentOfItsControl()
    {
        {
            auto* holder = new QWidget;
            auto* layout = new QVBoxLayout(holder);
            auto* button = new QPushButton(QStringLiteral("Gone"));
            layout->addWidget(button);
            Shown shown({holder});
            button->setFocus(Qt::TabFocusReason);
            QVERIFY(ring().frame());
        }
        // The frame is null once its window is gone, yet focusing a control in a new window must
        // set the ring's target again.
        QVERIFY(!ring().frame());
        auto* next = new QPushButton(QStringLiteral("Next"));
        Shown shown({next});
        next->setFocus(Qt::TabFocusReason);
        QCOMPARE(ring().target(), next);
    }
};

} // namespace test_focus_ring

QUILLBOX_TEST_MAIN(test_focus_ring::TestFocusRing)
#include "test_focus_ring.moc"
