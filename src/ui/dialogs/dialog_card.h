#pragma once

#include <QFrame>
#include <QPointer>
#include <functional>

class ArrowKeyGroup;
class ModalOverlay;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class TextLabel;

// A dialog shown inside the window: a card centred on a scrim over the page of the given
// parent. It answers once, through accepted()/rejected() and finished(), and deletes itself
// afterwards. If the parent goes away first (a lock, a route change) the dialog goes with it
// and answers nothing.
//
// Escape and Enter work as on a desktop dialog: Escape rejects unless the dialog is not
// dismissible, Enter accepts unless the focus is on a button or in a multi-line field.
class DialogCard : public QFrame
{
    Q_OBJECT

public:
    enum class ActionRole { Reject, Accept, DestructiveAccept, Neutral };

    explicit DialogCard(QWidget* parent, const QString& title = {});

    void setTitle(const QString& title);
    // Takes ownership of the content, shown between the title and the actions.
    void setContent(QWidget* content);
    // Content made of one message in the secondary text colour.
    void setMessage(const QString& message);
    // Accept and reject actions answer the dialog; a neutral action only emits clicked().
    QPushButton* addAction(const QString& text, ActionRole role, const QString& objectName);
    // Escape and, where allowed, the scrim reject the dialog; on by default.
    void setDismissible(bool dismissible);
    // Clicks on the scrim reject the dialog; off by default.
    void setScrimDismisses(bool dismisses);
    // Asked before the dialog accepts; answering false keeps it open (for example to show a
    // validation message in the content).
    void setAcceptGuard(std::function<bool()> guard);
    void setInitialFocus(QWidget* widget);

    void open();
    void accept();
    void reject();

signals:
    void accepted();
    void rejected();
    void finished(bool accepted);

protected:
    // Escape or a click on the scrim, where the dialog allows them; rejects unless a dialog needs
    // to finish something first.
    virtual void handleDismissRequest() { reject(); }
    void paintEvent(QPaintEvent* event) override;

private:
    void answer(bool wasAccepted);

    ModalOverlay* m_overlay;
    QVBoxLayout* m_layout;
    TextLabel* m_title;
    QPointer<QWidget> m_content;
    QHBoxLayout* m_actions;
    // The arrows walk the row of actions and stay in it.
    ArrowKeyGroup* m_actionArrows;
    QPushButton* m_acceptButton = nullptr;
    QPointer<QWidget> m_initialFocus;
    std::function<bool()> m_acceptGuard;
    bool m_dismissible = true;
    bool m_scrimDismisses = false;
    bool m_answered = false;
};
