#include "app_localizations.h"
#include "test_program.h"
#include "ui/controls/button_keys.h"
#include "ui/controls/search_field.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/focus_ring.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyleHints>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace test_search_field {

namespace {

// The paints of the window's widgets that touch `area`, in the window's coordinates.
class Paints : public QObject
{
public:
    struct Paint
    {
        QPointer<QWidget> widget;
        QRect bounds;
    };

    Paints(QWidget* window, const QRect& area) : m_window(window), m_area(area) { qApp->installEventFilter(this); }
    ~Paints() override { qApp->removeEventFilter(this); }

    QList<Paint> paints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const QRegion region =
            static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(m_window, QPoint(0, 0)));
        if (widget->window() == m_window && region.intersects(m_area))
            paints.append({widget, region.boundingRect()});
        return false;
    }

private:
    QWidget* m_window;
    QRect m_area;
};

// What a search field stands in: a sheet or a window that leaves on Escape, whether it hears the
// key from its focused child or by a shortcut, and a control after the field.
class Holder : public QWidget
{
public:
    enum class Leaving { ByKey, ByShortcut };

    Holder(SearchField::Clearing clearing, Leaving leaving) : field(new QLineEdit), after(new QPushButton)
    {
        field->setObjectName(QStringLiteral("searchField"));
        SearchField::decorate(field, &AppLocalizations::vaultSearchHint, clearing);
        field->setClearButtonEnabled(true);
        after->setObjectName(QStringLiteral("after"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(field);
        layout->addWidget(after);
        if (leaving == Leaving::ByShortcut)
            connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, [this] { ++escapes; });
    }

    QToolButton* clearButton() const
    {
        for (auto* button : field->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            if (button->defaultAction() && button->defaultAction()->objectName() == u"_q_qlineeditclearaction")
                return button;
        }
        return nullptr;
    }

    QLineEdit* field;
    QPushButton* after;
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            ++escapes;
        QWidget::keyPressEvent(event);
    }
};

} // namespace

} // namespace test_search_field

Q_DECLARE_METATYPE(test_search_field::Holder::Leaving)

namespace test_search_field {

class TestSearchField : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AppTheme::lightTheme().applyTo(*qApp);
        ButtonKeys::installOn(*qApp);
        // Blinks come faster than a user's, so that a few are seen in little time.
        QGuiApplication::styleHints()->setCursorFlashTime(100);
    }

    // A focused search field, as the vault's is after every unlock, blinks its cursor for as long
    // as the app is left alone: a blink repaints the cursor's few pixels in the field, not the
    // field whole, the page under it or the focus ring around it.
    void aBlinkRepaintsOnlyTheCursor()
    {
        QWidget window;
        auto* page = new QWidget;
        auto* field = new QLineEdit;
        SearchField::decorate(field, &AppLocalizations::vaultSearchHint);
        field->setClearButtonEnabled(true);
        SearchField::paintGround(field, AppColors::pageBackground());
        auto* line = new QHBoxLayout;
        line->addStretch(1);
        line->addWidget(field, 1000);
        line->addStretch(1);
        auto* column = new QVBoxLayout(page);
        column->addLayout(line);
        column->addStretch(1);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(page);
        window.resize(700, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(FocusRing::of(*qApp)->target(), field);

        const QRect cursor =
            field->inputMethodQuery(Qt::ImCursorRectangle).toRect().translated(field->mapTo(&window, QPoint(0, 0)));
        const QRect around = QRect(field->mapTo(&window, QPoint(0, 0)), field->size()).adjusted(-8, -8, 8, 8);
        Paints paints(&window, around);
        // What the focus itself repaints is drawn before the cursor's first blink; the blinks are
        // counted from there on, and awaited however slowly a busy machine draws them.
        const auto aBlink = [&](const Paints::Paint& paint) {
            return (paint.widget == field || field->isAncestorOf(paint.widget)) && cursor.contains(paint.bounds);
        };
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(paints.paints.cbegin(), paints.paints.cend(), aBlink), 10'000);
        paints.paints.clear();
        QTRY_VERIFY_WITH_TIMEOUT(paints.paints.size() >= 3, 10'000);

        for (const Paints::Paint& paint : std::as_const(paints.paints)) {
            const QString what =
                QStringLiteral("%1 %2 painted %3x%4 at %5,%6; the cursor is %7x%8 at %9,%10")
                    .arg(QLatin1StringView(paint.widget->metaObject()->className()), paint.widget->objectName())
                    .arg(paint.bounds.width())
                    .arg(paint.bounds.height())
                    .arg(paint.bounds.x())
                    .arg(paint.bounds.y())
                    .arg(cursor.width())
                    .arg(cursor.height())
                    .arg(cursor.x())
                    .arg(cursor.y());
            QVERIFY2(paint.widget == field || field->isAncestorOf(paint.widget), qPrintable(what));
            QVERIFY2(cursor.contains(paint.bounds), qPrintable(what));
        }
    }

    // Escape first empties a search that holds text, and only an empty search lets the sheet or
    // window around it leave.
    void escapeEmptiesTheSearchBeforeItLeaves_data()
    {
        QTest::addColumn<Holder::Leaving>("leaving");
        QTest::newRow("the key reaches the holder") << Holder::Leaving::ByKey;
        QTest::newRow("the holder's shortcut") << Holder::Leaving::ByShortcut;
    }

    void escapeEmptiesTheSearchBeforeItLeaves()
    {
        QFETCH(Holder::Leaving, leaving);
        Holder holder(SearchField::Clearing::ByEscape, leaving);
        holder.show();
        QApplication::setActiveWindow(&holder);
        QVERIFY(QTest::qWaitForWindowActive(&holder));
        holder.field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(holder.field, QStringLiteral("mail"));

        QTest::keyClick(holder.field, Qt::Key_Escape);
        QCOMPARE(holder.field->text(), QString());
        QCOMPARE(holder.escapes, 0);
        QCOMPARE(QApplication::focusWidget(), holder.field);

        QTest::keyClick(holder.field, Qt::Key_Escape);
        QCOMPARE(holder.escapes, 1);
    }

    // Where Escape leaves at once, the clear button is a stop of the Tab cycle while there is text
    // to clear: named, ringed, pressed by Enter or Space, and the focus goes back to the field.
    void theClearButtonIsATabStopWhereEscapeLeaves_data()
    {
        QTest::addColumn<Qt::Key>("press");
        QTest::newRow("Enter") << Qt::Key_Return;
        QTest::newRow("Space") << Qt::Key_Space;
    }

    void theClearButtonIsATabStopWhereEscapeLeaves()
    {
        QFETCH(Qt::Key, press);
        Holder holder(SearchField::Clearing::ByButton, Holder::Leaving::ByKey);
        holder.show();
        QApplication::setActiveWindow(&holder);
        QVERIFY(QTest::qWaitForWindowActive(&holder));
        holder.field->setFocus(Qt::TabFocusReason);

        // Nothing to clear: Tab passes the button by.
        QTest::keyClick(holder.field, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), holder.after);
        holder.field->setFocus(Qt::BacktabFocusReason);

        QTest::keyClicks(holder.field, QStringLiteral("mail"));
        QTest::keyClick(holder.field, Qt::Key_Tab);
        QToolButton* clear = holder.clearButton();
        QVERIFY(clear);
        QCOMPARE(QApplication::focusWidget(), clear);
        QCOMPARE(clear->accessibleName(), QStringLiteral("Clear search"));
        QTRY_COMPARE(FocusRing::of(*qApp)->target(), clear);
        QVERIFY(FocusRing::of(*qApp)->frame()->isVisible());

        QTest::keyClick(clear, press);
        QCOMPARE(holder.field->text(), QString());
        QCOMPARE(QApplication::focusWidget(), holder.field);
        QCOMPARE(holder.escapes, 0);

        // Escape still leaves, text or none.
        QTest::keyClicks(holder.field, QStringLiteral("wiki"));
        QTest::keyClick(holder.field, Qt::Key_Escape);
        QCOMPARE(holder.escapes, 1);
        QCOMPARE(holder.field->text(), QStringLiteral("wiki"));
    }
};

} // namespace test_search_field

QUILLBOX_TEST_MAIN(test_search_field::TestSearchField)
#include "test_search_field.moc"
