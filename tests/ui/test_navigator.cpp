/*
 * Tests Navigator, a stack of pages. It covers push, pop, replace and removeAllAndPush, the
 * routeChanged signal, and pages leaving the stack being hidden at once and deleted later. It also
 * covers Navigator::of finding the navigator that holds a widget, and whenInPlace callbacks held
 * while a page is set aside through the lock. It then tests Escape pressing a page's marked close
 * button, and focus returning to the control that opened a page. OpenerWindow provides a shown
 * window whose root page has the focus on its second button.
 */
#include "test_program.h"
#include "ui/dialogs/dialog_card.h"
#include "ui/navigation/navigator.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

namespace test_navigator {

namespace {

// A shown window whose navigator holds a root page of two buttons, the second of which has the
// focus, as the control that opens the next page would.
struct OpenerWindow
{
    // Members are built before this body runs, in declaration order, so the window exists before
    // the navigator is parented to it; destroying the window later deletes the navigator and its
    // pages.
    OpenerWindow()
    {
        (new QVBoxLayout(&window))->addWidget(navigator);
        auto* rootLayout = new QVBoxLayout(root);
        rootLayout->addWidget(other);
        rootLayout->addWidget(opener);
        navigator->push(root);
        window.resize(300, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        opener->setFocus(Qt::TabFocusReason);
    }

    QWidget window;
    Navigator* navigator = new Navigator(&window);
    QWidget* root = new QWidget;
    QPushButton* other = new QPushButton(QStringLiteral("other"), root);
    QPushButton* opener = new QPushButton(QStringLiteral("opener"), root);
};

} // namespace

class TestNavigator : public QObject
{
    Q_OBJECT

private:
    // Returns a QPointer, so a test can see when the navigator deletes the page.
    static QPointer<QWidget> page(const char* name)
    {
        auto* widget = new QLabel(QString::fromLatin1(name));
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    }

private slots:
    void pushAndPopShowTheTopPageAndDeleteWhatLeaves()
    {
        Navigator navigator;
        QSignalSpy routes(&navigator, &Navigator::routeChanged);
        const QPointer<QWidget> root = page("root");
        const QPointer<QWidget> detail = page("detail");

        navigator.push(root);
        QVERIFY(!navigator.canPop());
        navigator.push(detail);
        QCOMPARE(navigator.depth(), 2);
        QCOMPARE(navigator.currentPage(), detail.data());
        QVERIFY(navigator.canPop());
        QVERIFY(navigator.isAncestorOf(detail));

        navigator.pop();
        QCOMPARE(navigator.currentPage(), root.data());
        // A popped page is hidden at once; QTRY_VERIFY2 turns the event loop until the deferred
        // deletion has happened.
        QVERIFY2(detail && detail->isHidden(), "a popped page is hidden at once and deleted later");
        QTRY_VERIFY2(detail.isNull(), "the popped page was never deleted");

        navigator.pop();
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(routes.count(), 3);
        // Gives pending deletions a turn of the event loop, so the check below shows the last page
        // was not scheduled for deletion.
        QTest::qWait(0);
        QVERIFY2(!root.isNull(), "the last page must stay");
    }

    void replaceSwapsOnlyTheTopPage()
    {
        Navigator navigator;
        const QPointer<QWidget> root = page("root");
        const QPointer<QWidget> login = page("login");
        const QPointer<QWidget> home = page("home");
        navigator.push(root);
        navigator.push(login);

        // Only the top page changes: the depth stays at 2, the replaced page is deleted and the
        // root page survives.
        navigator.replace(home);
        QCOMPARE(navigator.depth(), 2);
        QCOMPARE(navigator.currentPage(), home.data());
        QTRY_VERIFY(login.isNull());
        QVERIFY(!root.isNull());

        navigator.pop();
        QCOMPARE(navigator.currentPage(), root.data());
    }

    void replaceOnAnEmptyStackPushes()
    {
        Navigator navigator;
        const QPointer<QWidget> first = page("first");
        // On an empty stack replace behaves as push.
        navigator.replace(first);
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.currentPage(), first.data());
    }

    void removeAllAndPushLeavesOnlyTheNewPage()
    {
        Navigator navigator;
        QList<QPointer<QWidget>> old = {page("a"), page("b"), page("c")};
        for (const auto& widget : old)
            navigator.push(widget);
        // The spy starts after the three pushes, so it counts only the signals from
        // removeAllAndPush, which must emit once for the whole operation.
        QSignalSpy routes(&navigator, &Navigator::routeChanged);
        const QPointer<QWidget> fresh = page("fresh");

        navigator.removeAllAndPush(fresh);
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.currentPage(), fresh.data());
        QVERIFY(!navigator.canPop());
        QCOMPARE(routes.count(), 1);
        QTRY_VERIFY(
            std::all_of(old.cbegin(), old.cend(), [](const QPointer<QWidget>& widget) { return widget.isNull(); }));
    }

    void pagesFindTheirNavigator()
    {
        Navigator navigator;
        QWidget* widget = page("page");
        auto* inner = new QLabel(widget);
        navigator.push(widget);
        // A widget nested inside a page finds the navigator, as does the page itself; a widget
        // outside any navigator gets nullptr.
        QCOMPARE(Navigator::of(inner), &navigator);
        QCOMPARE(Navigator::of(widget), &navigator);
        QWidget outside;
        QCOMPARE(Navigator::of(&outside), nullptr);
    }

    // What a page, or a widget on it, does with an answer acts at once while the page stands on a
    // navigator. Set aside, as the lock sets a page aside under a navigator of its own, it acts on
    // nothing, in order, on the turn after a navigator takes the page back, and goes with a page,
    // or a part of it, that never comes back.
    void aPageSetAsideActsOnceANavigatorTakesItBack()
    {
        Navigator outer;
        auto* holder = new QWidget;
        auto* inner = new Navigator(holder);
        outer.push(holder);
        // part is a grandchild of the kept page and lostPart a direct child, so callbacks
        // registered on descendants of the page are covered too.
        QWidget* kept = page("kept");
        auto* part = new QWidget(new QWidget(kept));
        const QPointer<QWidget> lostPart = new QWidget(kept);
        Navigator::setKeptThroughLock(kept);
        inner->push(page("root"));
        inner->push(kept);
        QStringList acted;
        Navigator::whenInPlace(kept, [&acted] { acted << QStringLiteral("in place"); });
        Navigator::whenInPlace(part, [&acted] { acted << QStringLiteral("part in place"); });
        // While the page stands on a navigator, callbacks run inside whenInPlace itself, before
        // any turn of the event loop.
        QCOMPARE(acted, (QStringList{QStringLiteral("in place"), QStringLiteral("part in place")}));

        QCOMPARE(inner->takePagesKeptThroughLock(), QList<QWidget*>{kept});
        // Taken out of the inner navigator and reparented to the plain holder, the page is off any
        // navigator, so new callbacks wait.
        kept->setParent(holder);
        Navigator::whenInPlace(kept, [&acted] { acted << QStringLiteral("first"); });
        Navigator::whenInPlace(part, [&acted] { acted << QStringLiteral("second, from a part"); });
        Navigator::whenInPlace(lostPart, [&acted] { acted << QStringLiteral("never, from a part"); });
        // Deleting lostPart drops its callback; the turn of the event loop shows nothing else ran
        // while the page was set aside and the outer stack is untouched.
        delete lostPart.data();
        QTest::qWait(0);
        QCOMPARE(acted.size(), 2);
        QCOMPARE(outer.depth(), 1);

        auto* newInner = new Navigator(holder);
        newInner->push(page("new root"));
        newInner->push(kept);
        // Pushing the page back runs nothing at once; QTRY_COMPARE waits for the next turn and
        // sees the waiting callbacks in registration order, without lostPart's.
        QCOMPARE(acted.size(), 2);
        QTRY_COMPARE(acted, (QStringList{QStringLiteral("in place"), QStringLiteral("part in place"),
                                         QStringLiteral("first"), QStringLiteral("second, from a part")}));

        const QPointer<QWidget> lost = page("lost");
        Navigator::whenInPlace(lost, [&acted] { acted << QStringLiteral("never"); });
        // A page that never reaches a navigator and is deleted takes its callback with it, so the
        // count stays at 4.
        delete lost.data();
        QTest::qWait(0);
        QCOMPARE(acted.size(), 4);
    }
    void escapePressesTheCloseButtonOfTheTopPage_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("closes");
        // The empty setup marks a visible, enabled close button, so Escape pops the page; each
        // other setup removes one of those conditions or opens a dialog first.
        QTest::newRow("focus in a field of the page") << "" << true;
        QTest::newRow("page without a close button") << "unmarked" << false;
        QTest::newRow("close button hidden") << "hidden" << false;
        QTest::newRow("close button disabled") << "disabled" << false;
        QTest::newRow("a dialog open on the page closes first") << "dialog" << false;
    }

    void escapePressesTheCloseButtonOfTheTopPage()
    {
        QFETCH(QString, setup);
        QFETCH(bool, closes);
        Navigator navigator;
        navigator.push(page("root"));
        auto* detail = new QWidget;
        auto* layout = new QVBoxLayout(detail);
        auto* back = new QToolButton;
        auto* field = new QLineEdit;
        layout->addWidget(back);
        layout->addWidget(field);
        // The back button pops the navigator; Escape can reach it only through setCloseButton, and
        // only while it is visible and enabled.
        connect(back, &QToolButton::clicked, &navigator, &Navigator::pop);
        if (setup != QLatin1String("unmarked"))
            Navigator::setCloseButton(back);
        back->setVisible(setup != QLatin1String("hidden"));
        back->setEnabled(setup != QLatin1String("disabled"));
        navigator.push(detail);
        navigator.resize(400, 300);
        navigator.show();
        QApplication::setActiveWindow(&navigator);
        field->setFocus();
        QPointer<DialogCard> dialog;
        if (setup == QLatin1String("dialog")) {
            // The dialog is given the field as its parent, so it opens on the page and takes the
            // Escape key before the page does.
            dialog = new DialogCard(field, QStringLiteral("Delete"));
            dialog->addAction(QStringLiteral("Cancel"), DialogCard::ActionRole::Reject, QStringLiteral("cancel"));
            dialog->open();
        }

        // The key goes to whatever holds the focus: the field, or a control of the dialog when one
        // is open.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

        QCOMPARE(navigator.depth(), closes ? 1 : 2);
        // With a dialog, Escape closes and deletes it, which QTRY_VERIFY2 waits for, and the page
        // stays at depth 2.
        if (setup == QLatin1String("dialog"))
            QTRY_VERIFY2(dialog.isNull(), "Escape closes the dialog on the page");
    }

    // A window whose first page holds two buttons, the second of which opens the next page.
    void poppingGivesTheFocusBackToWhatOpenedThePage_data()
    {
        QTest::addColumn<QString>("leaveBy");
        QTest::newRow("the close button") << QStringLiteral("close");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("a page replaced in between") << QStringLiteral("replace");
    }

    void poppingGivesTheFocusBackToWhatOpenedThePage()
    {
        QFETCH(QString, leaveBy);
        OpenerWindow shown;
        Navigator* navigator = shown.navigator;

        // Builds a page whose marked close button pops the navigator, and returns the page and the
        // button together.
        const auto detailPage = [navigator] {
            auto* detail = new QWidget;
            auto* close = new QToolButton(detail);
            Navigator::setCloseButton(close);
            connect(close, &QToolButton::clicked, navigator, &Navigator::pop);
            (new QVBoxLayout(detail))->addWidget(close);
            return std::pair{detail, close};
        };
        auto [detail, close] = detailPage();
        navigator->push(detail);
        close->setFocus(Qt::TabFocusReason);
        // After a replacement, focus must still return to the opener even though the page it
        // opened is gone.
        if (leaveBy == u"replace") {
            std::tie(detail, close) = detailPage();
            navigator->replace(detail);
            close->setFocus(Qt::TabFocusReason);
        }
        if (leaveBy == u"escape")
            QTest::keyClick(close, Qt::Key_Escape);
        else
            close->click();

        QCOMPARE(navigator->depth(), 1);
        QCOMPARE(QApplication::focusWidget(), shown.opener);
    }

    void poppingAfterTheOpenerWentLeavesTheFocusOnTheShownPage()
    {
        OpenerWindow shown;
        auto* detail = new QLineEdit;
        shown.navigator->push(detail);
        detail->setFocus(Qt::TabFocusReason);
        // With the opener deleted, the focus after pop must land on a visible control inside the
        // root page rather than on nothing or a hidden control.
        delete shown.opener;

        shown.navigator->pop();
        QVERIFY(QApplication::focusWidget());
        QVERIFY2(QApplication::focusWidget()->isVisible(), "the focus went to a hidden control");
        QVERIFY(shown.root->isAncestorOf(QApplication::focusWidget()));
    }

    void aPageInAnInnerNavigatorIsClosedByThatNavigatorOnly()
    {
        Navigator outer;
        outer.push(page("outer root"));
        auto* inner = new Navigator;
        outer.push(inner);
        inner->push(page("inner root"));
        auto* innerPage = new QWidget;
        auto* close = new QToolButton(innerPage);
        Navigator::setCloseButton(close);
        connect(close, &QToolButton::clicked, inner, &Navigator::pop);
        inner->push(innerPage);
        outer.show();

        // Escape on the inner page pops only the inner navigator; the outer one stays at depth 2.
        QTest::keyClick(close, Qt::Key_Escape);
        QCOMPARE(inner->depth(), 1);
        QCOMPARE(outer.depth(), 2);

        // At the inner root, which has no close button, Escape must not reach out and pop the
        // outer navigator.
        QTest::keyClick(inner->currentPage(), Qt::Key_Escape);
        QCOMPARE(outer.depth(), 2);
    }
};

} // namespace test_navigator

QUILLBOX_TEST_MAIN(test_navigator::TestNavigator)
#include "test_navigator.moc"
