/*
 * Builds one focusable card for a password issue. lookOf turns the issue type into a badge text,
 * colour and icon; the constructor lays out the badge, the title and the change age beside that
 * icon. paintEvent draws the card's rounded outline itself. The key and mouse handlers turn Enter,
 * Space or a click into the activated signal.
 */
#include "screens/security/password_issue_card.h"

#include "app_localizations.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/activation.h"
#include "ui/controls/elided_label.h"
#include "ui/controls/text_label.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/widget_styles.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

struct Look
{
    QString badge;
    QColor color;
    AppIcon icon;
};

// The three known types are tried in turn: weak gets the error colour and the Warning icon, reused
// and old get the Info icon. Any other string falls back to the generic label in the outline
// colour.
Look lookOf(const QString& issueType, const AppLocalizations& texts)
{
    if (issueType == PasswordIssue::kWeak)
        return {texts.securityIssueLabelWeak(), AppColors::error(), AppIcon::Warning};
    if (issueType == PasswordIssue::kReused)
        return {texts.securityIssueLabelReused(), AppColors::warning(), AppIcon::Info};
    if (issueType == PasswordIssue::kOld)
        return {texts.securityIssueLabelOld(), AppColors::primary(), AppIcon::Info};
    return {texts.securityIssueLabelIssue(), AppColors::outline(), AppIcon::Info};
}

} // namespace

PasswordIssueCard::PasswordIssueCard(const PasswordIssue& issue, const AppLocalizations& texts, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("passwordIssueCard"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    AccessibleControl::setRole(this, QAccessible::Button);
    const Look look = lookOf(issue.issueType, texts);

    // The badge text is always onError, laid over a chip filled with the issue's colour.
    auto* badge = new TextLabel(look.badge, TextRole::Label, AppColors::onError());
    badge->setObjectName(QStringLiteral("passwordIssueBadge"));
    WidgetStyles::setChip(badge, WidgetStyles::Chip::Tag, look.color);
    auto* title = new ElidedLabel(AppTheme::font(TextRole::BodyStrong), AppColors::onSurface());
    title->setObjectName(QStringLiteral("passwordIssueTitle"));
    title->setText(issue.title);
    // Only the accessible name falls back to the untitled-entry text; the visible title stays
    // empty for an untitled entry.
    setAccessibleName(issue.title.isEmpty() ? texts.vaultUntitledEntry() : issue.title);
    auto* changed = new ElidedLabel(AppTheme::font(TextRole::Caption), AppColors::onSurfaceVariant());
    changed->setText(QStringLiteral("• ") + texts.securityIssueLastChanged(issue.age, QString()));

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(badge, 0, Qt::AlignLeading);
    column->addWidget(title);
    column->addWidget(changed);
    auto* icon = new QLabel;
    // The trailing icon uses the same colour as the badge chip, so both agree for each issue type.
    icon->setPixmap(AppIcons::icon(look.icon, look.color).pixmap(20, 20));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addLayout(column, 1);
    layout->addWidget(icon);
}

void PasswordIssueCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(AppColors::outlineVariant());
    painter.setBrush(AppColors::surface());
    // The rectangle is inset by half a pixel, so the one-pixel outline lands on whole pixels
    // inside the widget rather than being half clipped at its edges; the corner radius is 12.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void PasswordIssueCard::keyPressEvent(QKeyEvent* event)
{
    // Only keys that Activation::byKey accepts are consumed; any other key goes on to QFrame's
    // handling, so it can still reach the parent.
    if (Activation::byKey(event)) {
        event->accept();
        emit activated();
        return;
    }
    QFrame::keyPressEvent(event);
}

void PasswordIssueCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A release that Activation::byClick rejects goes to the base handler instead of activating
    // the card.
    if (Activation::byClick(this, event)) {
        event->accept();
        emit activated();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}
