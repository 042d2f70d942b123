/*
 * Shows a dialog card as the panel of a centred ModalOverlay opened over the parent's host, with a
 * title, one content widget and a row of actions. Actions, Escape, Enter and scrim clicks all end
 * in accept() or reject(), which lead to answer(). answer() runs once: it dismisses the overlay
 * and then emits the signals. The overlay owns the card, so the card is deleted when the overlay's
 * closing animation ends.
 */
#include "ui/dialogs/dialog_card.h"

#include "ui/controls/arrow_key_group.h"
#include "ui/controls/text_label.h"
#include "ui/dialogs/modal_overlay.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Corner radius of the painted card, in pixels.
constexpr int kRadius = 24;
// Inner margin on three sides; the bottom margin is 4 less (20), and the 4 is added as spacing
// above the action row.
constexpr int kPadding = 24;
constexpr int kMaxWidth = 560;
constexpr int kMinWidth = 280;

} // namespace

// The overlay is built with the parent as its opener, so the card lives on the parent's host and
// is destroyed with the opener. setPanel() reparents the card to the overlay.
DialogCard::DialogCard(QWidget* parent, const QString& title)
    : m_overlay(new ModalOverlay(parent, ModalOverlay::Placement::Center)), m_layout(new QVBoxLayout(this)),
      m_title(new TextLabel(TextRole::Title, AppColors::onSurface(), this)), m_actions(new QHBoxLayout),
      m_actionArrows(new ArrowKeyGroup(Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("dialogCard"));
    setMaximumWidth(kMaxWidth);
    setMinimumWidth(kMinWidth);
    m_layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding - 4);
    m_layout->setSpacing(16);

    m_title->setObjectName(QStringLiteral("dialogTitle"));
    // A title in Latin script (an e-mail address, a site) stands where the dialog's text begins.
    m_title->alignToLayout();
    m_layout->addWidget(m_title);
    // setTitle() hides the title label when the text is empty, so an untitled dialog keeps no gap
    // for it.
    setTitle(title);

    m_actions->setSpacing(8);
    // The stretch goes in before any action, so actions added later gather at the trailing end of
    // the row.
    m_actions->addStretch();
    m_layout->addSpacing(4);
    m_layout->addLayout(m_actions);

    m_overlay->setPanel(this);
    // The overlay lets scrim clicks dismiss by default; the card turns that off to match its own
    // default of m_scrimDismisses = false.
    m_overlay->setScrimDismisses(false);
    // Dismissal goes through the virtual hook, so a subclass can finish work before rejecting.
    connect(m_overlay, &ModalOverlay::dismissRequested, this, [this] { handleDismissRequest(); });
    // Enter that nothing in the panel used accepts only when an accept action exists and is
    // enabled; a dialog with only reject or neutral actions ignores it.
    connect(m_overlay, &ModalOverlay::acceptRequested, this, [this] {
        if (m_acceptButton && m_acceptButton->isEnabled())
            accept();
    });
}

void DialogCard::setTitle(const QString& title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

void DialogCard::setContent(QWidget* content)
{
    // m_content is a QPointer, so content that was already destroyed elsewhere gives a null
    // pointer here, and deleting null does nothing.
    delete m_content;
    m_content = content;
    // Title, content, spacing and actions: the content goes right after the title.
    m_layout->insertWidget(1, content, 1);
}

void DialogCard::setMessage(const QString& message)
{
    // The label gets no parent here; inserting it into the card's layout reparents it to the card.
    auto* label = new TextLabel(message, TextRole::Body, AppColors::onSurfaceVariant());
    label->setObjectName(QStringLiteral("dialogMessage"));
    // A message may quote a text of the other direction (a server's or a peer's English): it
    // stands on the layout's side all the same.
    label->alignToLayout();
    setContent(label);
}

// Actions appear in the row in the order they are added. When several accept actions are added,
// the last one becomes the button that Enter checks.
QPushButton* DialogCard::addAction(const QString& text, ActionRole role, const QString& objectName)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(objectName);
    // A focused button takes Enter itself, as on a desktop dialog.
    button->setAutoDefault(true);
    switch (role) {
    case ActionRole::Reject:
        AppTheme::setButtonVariant(button, ButtonVariant::Text);
        connect(button, &QPushButton::clicked, this, &DialogCard::reject);
        break;
    case ActionRole::Accept:
        AppTheme::setButtonVariant(button, ButtonVariant::Filled);
        connect(button, &QPushButton::clicked, this, &DialogCard::accept);
        m_acceptButton = button;
        break;
    case ActionRole::DestructiveAccept:
        AppTheme::setButtonVariant(button, ButtonVariant::Destructive);
        connect(button, &QPushButton::clicked, this, &DialogCard::accept);
        m_acceptButton = button;
        break;
    // A neutral button is connected to nothing here; the caller connects its clicked() signal.
    case ActionRole::Neutral:
        AppTheme::setButtonVariant(button, ButtonVariant::Text);
        break;
    }
    m_actions->addWidget(button);
    // Each action also joins the arrow-key group, so Left and Right move along the row.
    m_actionArrows->add(button);
    return button;
}

void DialogCard::setDismissible(bool dismissible)
{
    m_dismissible = dismissible;
    m_overlay->setEscapeDismisses(dismissible);
    // The scrim dismisses only when the dialog is dismissible and scrim dismissal was asked for;
    // setScrimDismisses() applies the same rule.
    m_overlay->setScrimDismisses(dismissible && m_scrimDismisses);
}

void DialogCard::setScrimDismisses(bool dismisses)
{
    m_scrimDismisses = dismisses;
    m_overlay->setScrimDismisses(m_dismissible && dismisses);
}

void DialogCard::setAcceptGuard(std::function<bool()> guard)
{
    m_acceptGuard = std::move(guard);
}

void DialogCard::setInitialFocus(QWidget* widget)
{
    m_initialFocus = widget;
}

// Focus goes to the first of these that exists: an explicit initial widget, the first Tab stop in
// the content, or the accept button. If none exists, the overlay picks its own first focusable
// widget or takes the focus itself.
void DialogCard::open()
{
    QWidget* focus = m_initialFocus;
    if (!focus)
        focus = ModalOverlay::firstFocusableIn(m_content);
    if (!focus)
        focus = m_acceptButton;
    if (focus)
        m_overlay->setInitialFocus(focus);
    m_overlay->open();
}

void DialogCard::accept()
{
    // The guard is asked only while the dialog is unanswered. reject() never asks it.
    if (m_answered || (m_acceptGuard && !m_acceptGuard()))
        return;
    answer(true);
}

void DialogCard::reject()
{
    answer(false);
}

void DialogCard::answer(bool wasAccepted)
{
    if (m_answered)
        return;
    // The flag is set before dismissing and emitting, so an accept or reject that a handler
    // triggers again returns early.
    m_answered = true;
    // Dismissing only starts the closing animation; the card is deleted later, when the animation
    // ends.
    m_overlay->dismiss();
    // A handler may delete the page that opened the dialog, and the dialog with it.
    const QPointer<DialogCard> alive(this);
    if (wasAccepted)
        emit accepted();
    else
        emit rejected();
    // If a handler deleted the card, finished() is skipped.
    if (alive)
        emit finished(wasAccepted);
}

void DialogCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::surface());
    // The card paints its own rounded surface; the default QFrame drawing is replaced.
    painter.drawRoundedRect(rect(), kRadius, kRadius);
}
