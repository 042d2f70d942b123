/*
 * Lays out a row as an optional icon, a title stacked over a subtitle, and an optional trailing
 * widget. When the row is clickable, it turns pointer input and key input into clicked(). Three
 * flags record hover, press and focus, and paintEvent() reads them to draw a rounded tint. A row
 * that is not clickable draws no tint and passes its input on. The title and subtitle also set the
 * accessible name and description.
 */
#include "ui/controls/list_row.h"

#include "ui/controls/accessible_control.h"
#include "ui/controls/text_label.h"
#include "ui/theme/app_colors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kRowIconSize = 24;
constexpr int kRowRadius = 8;

} // namespace

ListRow::ListRow(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), m_layout(new QHBoxLayout(this)), m_icon(new QLabel(this)),
      m_title(new TextLabel(TextRole::BodyStrong, AppColors::onSurface(), this)),
      m_subtitle(new TextLabel(TextRole::Caption, AppColors::onSurfaceVariant(), this))
{
    setObjectName(QStringLiteral("listRow"));
    // Before the title names it: assistive technology keeps the first description it is given.
    AccessibleControl::setRole(this, QAccessible::ListItem);
    setMinimumHeight(48);
    m_layout->setContentsMargins(8, 8, 8, 8);
    m_layout->setSpacing(16);

    m_icon->setFixedSize(kRowIconSize, kRowIconSize);
    // Hidden, and so taking no space, until setLeadingIcon() gives it a pixmap.
    m_icon->hide();
    m_layout->addWidget(m_icon, 0, Qt::AlignVCenter);

    m_title->setObjectName(QStringLiteral("listRowTitle"));
    m_subtitle->setObjectName(QStringLiteral("listRowSubtitle"));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // Stretch 1 gives the texts all the spare width and pushes the trailing widget to the far end.
    m_layout->addLayout(texts, 1);

    setTitle(title);
    setSubtitle(subtitle);
}

void ListRow::setTitle(const QString& title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

void ListRow::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    setAccessibleDescription(subtitle);
}

void ListRow::setLeadingIcon(AppIcon icon, const QColor& color)
{
    // Renders the pixmap at the row's device pixel ratio as it stands at this call.
    m_icon->setPixmap(AppIcons::icon(icon, color).pixmap(QSize(kRowIconSize, kRowIconSize), devicePixelRatio()));
    m_icon->show();
}

void ListRow::setTrailingWidget(QWidget* widget)
{
    // Deletes the earlier trailing widget, which the row owns; the first time it is nullptr, and
    // delete then does nothing.
    delete m_trailing;
    m_trailing = widget;
    // Goes after the texts, at the row's trailing end.
    m_layout->addWidget(widget, 0, Qt::AlignVCenter);
}

void ListRow::setClickable(bool clickable)
{
    m_clickable = clickable;
    // StrongFocus lets both Tab and a click give the row focus, which its key handling and focus
    // tint depend on.
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void ListRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void ListRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    // Also drops a press in progress, so the pressed tint goes away once the pointer leaves.
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

void ListRow::keyPressEvent(QKeyEvent* event)
{
    const bool activates =
        event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Space, Return or Enter emits clicked() once. An auto-repeat, or any key on a row that is not
    // clickable, goes to the base handler.
    if (m_clickable && activates && !event->isAutoRepeat()) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ListRow::mousePressEvent(QMouseEvent* event)
{
    // A press only marks the row; the click itself comes on release.
    if (m_clickable && event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ListRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_clickable && m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        update();
        // A release outside the row clears the press without clicking, so dragging away cancels
        // the click.
        if (rect().contains(event->position().toPoint()))
            emit clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ListRow::paintEvent(QPaintEvent*)
{
    // Draws nothing unless the row is clickable and hovered, pressed or focused; otherwise the
    // parent's background shows through.
    if (!m_clickable || !(m_hovered || m_pressed || hasFocus()))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The tint is 10% of the text colour while pressed and 5% while only hovered or focused.
    painter.setBrush(AppColors::withAlpha(AppColors::onSurface(), m_pressed ? 0.10 : 0.05));
    painter.drawRoundedRect(rect(), kRowRadius, kRowRadius);
}
