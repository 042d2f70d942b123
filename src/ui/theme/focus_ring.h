#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QApplication;
class QWidget;

// Draws the keyboard focus ring around whichever control has the focus, in every window of the
// application: the same ring for push, tool and icon buttons, switches, fields, lists and the
// screens' own clickable widgets, whatever their style sheets or painting do. It follows the
// focus that the keyboard or the program moves and stays away when a click moves it, as the
// pointer already shows where the user is.
class FocusRing : public QObject
{
    Q_OBJECT

public:
    // How far the ring reaches outside the control: the light band, then the dark one.
    static constexpr int kGapWidth = 2;
    static constexpr int kRingWidth = 2;

    // Idempotent: a second call keeps the ring already installed.
    static void installOn(QApplication& application);
    // The ring of the application, if installed.
    static FocusRing* of(const QApplication& application);
    // A control drawn as a rectangle with rounded corners of this radius gets a ring of the same
    // shape; without it, a button's ring is a pill or a disc and any other control's has the
    // corners of a field.
    static void setCornerRadius(QWidget* control, qreal radius);

    // The control the ring is drawn around now, or null when it is not shown.
    QWidget* target() const;
    // The ring itself, a child of the control's parent (or of the nearest ancestor with room for
    // it) while it is shown.
    QWidget* frame() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusRing(QObject* parent);
    void follow(QWidget* widget);
    void place();
    void drop();

    QPointer<QWidget> m_target;
    QPointer<QWidget> m_frame;
    // The control and its ancestors up to the ring's parent: a move of any of them moves the ring.
    QList<QPointer<QWidget>> m_chain;
};
