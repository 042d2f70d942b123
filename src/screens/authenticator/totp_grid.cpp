#include "screens/authenticator/totp_grid.h"

#include "screens/authenticator/totp_card.h"
#include "screens/authenticator/totp_grid_geometry.h"

#include <QStyle>

TotpGrid::TotpGrid(QWidget* header, QWidget* noResults, QWidget* parent)
    : QWidget(parent), m_header(header), m_noResults(noResults)
{
    m_header->setParent(this);
    m_noResults->setParent(this);
}

void TotpGrid::setCards(const QList<TotpCard*>& cards)
{
    m_cards = cards;
    QWidget* previous = m_header;
    for (TotpCard* card : m_cards) {
        card->setParent(this);
        card->show();
        setTabOrder(previous, card);
        previous = card;
    }
    relayout();
}

void TotpGrid::relayout()
{
    const int width = this->width();
    const TotpGridGeometry geometry = TotpGridGeometry::forWidth(width);
    const int left = geometry.contentLeft(width) + geometry.margin;
    const int inner = geometry.contentWidth - 2 * geometry.margin;
    const auto place = [&](QWidget* widget, const QRect& area) {
        widget->setGeometry(QStyle::visualRect(layoutDirection(), rect(), area));
    };
    int y = kTopPadding;
    const int headerHeight = m_header->sizeHint().height();
    place(m_header, QRect(left, y, inner, headerHeight));
    y += headerHeight + kHeaderGap;

    m_noResults->setVisible(m_cards.isEmpty());
    if (m_cards.isEmpty()) {
        const int height = m_noResults->sizeHint().height();
        place(m_noResults, QRect(left, y, inner, height));
        y += height;
    }
    for (qsizetype start = 0; start < m_cards.size(); start += geometry.columns) {
        int rowHeight = 0;
        for (qsizetype index = start; index < qMin(start + geometry.columns, m_cards.size()); ++index)
            rowHeight = qMax(rowHeight, m_cards[index]->sizeHint().height());
        for (qsizetype index = start; index < qMin(start + geometry.columns, m_cards.size()); ++index) {
            const int column = int(index - start);
            place(m_cards[index], QRect(left + column * (geometry.cardWidth + TotpGridGeometry::kSpacing), y,
                                        geometry.cardWidth, rowHeight));
        }
        y += rowHeight + TotpGridGeometry::kSpacing;
    }
    if (!m_cards.isEmpty())
        y -= TotpGridGeometry::kSpacing;
    setMinimumHeight(y + kBottomPadding);
}

void TotpGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}
