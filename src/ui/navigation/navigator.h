#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QStackedWidget;

// A stack of full pages, of which only the top one is shown. The navigator owns its pages:
// a page taken off the stack is hidden at once and deleted on the next turn of the event loop,
// so a page may pop itself from its own slot. Whatever a page opens (sheets, dialogs) lives
// inside that page and goes with it. Escape on the top page presses the button that closes it,
// where the page has one. Taking a page off gives the focus back to the control that had it when
// the page came, so the keyboard goes on from where it left.
class Navigator : public QWidget
{
    Q_OBJECT

public:
    explicit Navigator(QWidget* parent = nullptr);

    // The nearest navigator that holds the given widget, or null.
    static Navigator* of(const QWidget* widget);
    // Marks the button that leaves its page (a back arrow, a close cross), which Escape presses,
    // so the keyboard leaves the page exactly as that button does.
    static void setCloseButton(QAbstractButton* button);
    // Marks a page that holds nothing of the vault (the login and code pages): a lock that destroys
    // the navigator may keep it aside and put it back over the app after the unlock.
    static void setKeptThroughLock(QWidget* page);
    // Runs what a page, or a widget on it, does with an answer: at once while the page stands on a
    // navigator; for a page set aside (under the lock), on the turn after a navigator takes it back,
    // so that the answer never acts on the navigators above the place it was set aside in. It goes
    // with the page.
    static void whenInPlace(QWidget* pageOrPart, std::function<void()> action);

    void push(QWidget* page);
    // Takes the top page off; the last page stays, as there would be nothing to show.
    void pop();
    // Puts the page in the place of the top page (pushes it onto an empty stack).
    void replace(QWidget* page);
    void removeAllAndPush(QWidget* page);

    // Takes the pages marked as kept through a lock off the stack, lowest first, without deleting
    // them: the caller owns them from then on.
    QList<QWidget*> takePagesKeptThroughLock();

    bool canPop() const;
    QWidget* currentPage() const;
    int depth() const;

signals:
    void routeChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAbstractButton* closeButtonOfCurrentPage() const;
    void adopt(QWidget* page);
    void discard(QWidget* page);
    void giveFocusBack(QWidget* opener);

    QStackedWidget* m_stack;
    // What had the focus when each page was pushed; a replacing page takes over the one it replaces.
    QHash<const QWidget*, QPointer<QWidget>> m_openers;
};
