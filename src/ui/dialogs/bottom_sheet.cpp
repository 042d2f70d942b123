#include "ui/dialogs/bottom_sheet.h"

#include "ui/controls/accessible_control.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/text_label.h"
#include "ui/dialogs/modal_overlay.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kSheetRadius = 28;
constexpr int kHandleTop = 12;
constexpr int kHandleHeight = 4;
constexpr int kHandleWidth = 32;
constexpr int kSheetSidePadding = 24;
constexpr int kBottomPadding = 24;
constexpr int kSpacing = 12;

int preferredHeight(const QWidget* widget, int width)
{
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

} // namespace

BottomSheet::BottomSheet(QWidget* parent, const QString& title)
    : m_overlay(new ModalOverlay(parent, ModalOverlay::Placement::Bottom)), m_layout(new QVBoxLayout(this)),
      m_header(new QWidget(this)), m_title(new TextLabel(TextRole::Title, AppColors::onSurface(), m_header)),
      // The toolkit's own label, which follows the locale through Qt's translations.
      m_closeButton(new IconButton(AppIcon::Close, QCoreApplication::translate("QPlatformTheme", "Close"),
                                   QStringLiteral("bottomSheetClose"), m_header)),
      m_scrollArea(new QScrollArea(this))
{
    setObjectName(QStringLiteral("bottomSheet"));
    // Before setTitle() names it: assistive technology keeps the first description it is given.
    AccessibleControl::setRole(m_scrollArea, QAccessible::Pane);
    // Room above the header for the drag handle.
    m_layout->setContentsMargins(kSheetSidePadding, kHandleTop + kHandleHeight + 12, kSheetSidePadding, kBottomPadding);
    m_layout->setSpacing(kSpacing);

    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(8);
    m_title->setObjectName(QStringLiteral("bottomSheetTitle"));
    headerLayout->addWidget(m_title, 1);
    // Keeps the header's height when the sheet has a close button but no title.
    m_header->setMinimumHeight(m_closeButton->sizeHint().height());
    headerLayout->addWidget(m_closeButton, 0, Qt::AlignTop);
    connect(m_closeButton, &IconButton::clicked, this, &BottomSheet::dismiss);
    m_layout->addWidget(m_header);
    setTitle(title);

    m_scrollArea->setObjectName(QStringLiteral("bottomSheetScrollArea"));
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_layout->addWidget(m_scrollArea, 1);

    m_overlay->setPanel(this);
    connect(m_overlay, &ModalOverlay::dismissRequested, this, &BottomSheet::dismiss);
}

void BottomSheet::setTitle(const QString& title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
    m_scrollArea->setAccessibleName(title);
    m_header->setVisible(!title.isEmpty() || !m_closeButton->isHidden());
}

void BottomSheet::setContent(QWidget* content)
{
    delete m_content;
    m_content = content;
    m_scrollArea->setWidget(content);
    // The scroll area paints its content in the window colour; the sheet's own white shows instead.
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
}

void BottomSheet::setCloseButtonVisible(bool visible)
{
    m_closeButton->setVisible(visible);
    m_header->setVisible(!m_title->isHidden() || visible);
}

void BottomSheet::setDismissible(bool dismissible)
{
    m_overlay->setEscapeDismisses(dismissible);
    m_overlay->setScrimDismisses(dismissible);
    setCloseButtonVisible(dismissible);
}

void BottomSheet::setKeptOnClickOutside(std::function<bool()> kept)
{
    m_overlay->setKeptOnScrimClick(std::move(kept));
}

void BottomSheet::setInitialFocus(QWidget* widget)
{
    m_initialFocus = widget;
}

void BottomSheet::open()
{
    // The content comes first; the close button only when the content takes no focus.
    QWidget* focus = m_initialFocus;
    if (!focus)
        focus = ModalOverlay::firstFocusableIn(m_content);
    if (focus)
        m_overlay->setInitialFocus(focus);
    m_overlay->open();
}

void BottomSheet::dismiss()
{
    if (m_closed)
        return;
    m_closed = true;
    m_overlay->dismiss();
    emit closed();
}

int BottomSheet::heightForWidth(int width) const
{
    const QMargins margins = m_layout->contentsMargins();
    const int innerWidth = width - margins.left() - margins.right();
    int height = margins.top() + margins.bottom();
    if (!m_header->isHidden())
        height += preferredHeight(m_header, innerWidth) + kSpacing;
    if (m_content)
        height += preferredHeight(m_content, innerWidth);
    return height;
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The scroll area keeps the content's size changes to itself; the overlay needs them to
    // give the sheet its new height.
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    return QFrame::eventFilter(watched, event);
}

void BottomSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // Rounded at the top only: the sheet sits on the bottom edge.
    const QRectF area = rect();
    QPainterPath path;
    path.addRoundedRect(area.adjusted(0, 0, 0, kSheetRadius), kSheetRadius, kSheetRadius);
    painter.setClipRect(area);
    painter.setBrush(AppColors::surface());
    painter.drawPath(path);

    const QRectF handle(area.center().x() - kHandleWidth / 2.0, kHandleTop, kHandleWidth, kHandleHeight);
    painter.setBrush(AppColors::withAlpha(AppColors::onSurfaceVariant(), 0.4));
    painter.drawRoundedRect(handle, kHandleHeight / 2.0, kHandleHeight / 2.0);
}
