#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QGraphicsOpacityEffect;
class QVariantAnimation;

// A scrim over the host of the widget that opens it, holding one panel: centred for dialogs,
// anchored at the bottom for sheets. While it is shown nothing under it takes the mouse, the
// keyboard focus stays inside it, and unhandled keys end here instead of reaching the page.
//
// The host is the nearest page of a navigator that holds the opener (or else the opener's
// window), so the overlay is hidden with its page, and it never outlives the opener: when the
// opener is destroyed the overlay and its panel go at once, without a word.
class ModalOverlay : public QWidget
{
    Q_OBJECT

public:
    enum class Placement { Center, Bottom };

    static void markAsHost(QWidget* widget);
    static QWidget* hostFor(QWidget* widget);
    // Root itself when it takes the focus, else the first widget inside it that Tab would reach.
    static QWidget* firstFocusableIn(QWidget* root);

    ModalOverlay(QWidget* opener, Placement placement);

    // Takes ownership of the panel.
    void setPanel(QWidget* panel);
    QWidget* panel() const { return m_panel; }
    // The widget that gets the focus when the overlay opens; by default the panel's first
    // focusable widget.
    void setInitialFocus(QWidget* widget);
    void setEscapeDismisses(bool dismisses) { m_escapeDismisses = dismisses; }
    void setScrimDismisses(bool dismisses) { m_scrimDismisses = dismisses; }
    // Asked at a click on the scrim where the scrim dismisses: answering true keeps the overlay open.
    void setKeptOnScrimClick(std::function<bool()> kept) { m_keptOnScrimClick = std::move(kept); }
    bool isClosing() const { return m_closing; }

    void open();
    // Gives the focus back to where it was before the overlay opened, plays the closing
    // transition and deletes the overlay with its panel.
    void dismiss();

signals:
    // Escape or a click on the scrim, where allowed.
    void dismissRequested();
    // Enter or Return that nothing inside the panel used.
    void acceptRequested();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void animateTo(qreal progress);
    void layoutPanel();
    static bool isFocusableIn(const QWidget* root, QWidget* widget);
    QList<QWidget*> focusableWidgets() const;
    void restackOverlays();

    Placement m_placement;
    QWidget* m_panel = nullptr;
    QGraphicsOpacityEffect* m_panelOpacity = nullptr;
    QVariantAnimation* m_animation;
    QPointer<QWidget> m_initialFocus;
    QPointer<QWidget> m_previousFocus;
    qreal m_progress = 0;
    bool m_escapeDismisses = true;
    bool m_scrimDismisses = true;
    std::function<bool()> m_keptOnScrimClick;
    bool m_closing = false;
};
