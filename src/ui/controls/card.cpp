/*
 * Draws a rounded, outlined surface that holds an optional header (icon, title and subtitle) above
 * a content layout. The constructor builds the header row and the nested layouts. setTitle and
 * setSubtitle both feed updateHeader, which hides the whole header while the title is empty and
 * hides the subtitle while its own text is empty.
 */
#include "ui/controls/card.h"

#include "ui/controls/text_label.h"
#include "ui/theme/app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kCardRadius = 12;
constexpr int kDefaultPadding = 16;
constexpr int kCardIconSize = 24;

} // namespace

Card::Card(QWidget* parent)
    : QFrame(parent), m_layout(new QVBoxLayout(this)), m_header(new QWidget(this)), m_icon(new QLabel(m_header)),
      m_title(new TextLabel(TextRole::TitleSmall, AppColors::onSurface(), m_header)),
      m_subtitle(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant(), m_header)),
      m_contentLayout(new QVBoxLayout)
{
    m_layout->setSpacing(16);
    // Padding is the outer layout's margin on all four sides, and setPadding can change it later.
    setPadding(kDefaultPadding);

    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_subtitle->setObjectName(QStringLiteral("cardSubtitle"));
    // The icon stays hidden until setIcon is called. updateHeader never shows or hides it.
    m_icon->setFixedSize(kCardIconSize, kCardIconSize);
    m_icon->hide();

    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(12);
    headerLayout->addWidget(m_icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    headerLayout->addLayout(texts, 1);
    m_layout->addWidget(m_header);

    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(8);
    m_layout->addLayout(m_contentLayout);
    updateHeader();
}

void Card::setTitle(const QString& title)
{
    m_title->setText(title);
    updateHeader();
}

void Card::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    updateHeader();
}

void Card::setIcon(AppIcon icon)
{
    // The pixmap is rendered at the device pixel ratio of the moment of the call. It is not
    // rendered again if that ratio changes later.
    m_icon->setPixmap(
        AppIcons::icon(icon, AppColors::primary()).pixmap(QSize(kCardIconSize, kCardIconSize), devicePixelRatio()));
    m_icon->show();
}

void Card::setPadding(int padding)
{
    m_layout->setContentsMargins(padding, padding, padding, padding);
}

void Card::updateHeader()
{
    m_subtitle->setVisible(!m_subtitle->text().isEmpty());
    // With no title, the whole header hides, icon and subtitle included, even when a subtitle is
    // set.
    m_header->setVisible(!m_title->text().isEmpty());
}

void Card::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppColors::outlineVariant(), 1));
    painter.setBrush(AppColors::surface());
    // The half-pixel inset puts the 1-pixel outline on pixel centres, so it is not clipped at the
    // widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
}
