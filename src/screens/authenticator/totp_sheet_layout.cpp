/*
 * Lays out and styles the action buttons shared by the account sheets. isDesktop picks the mode
 * from the layout breakpoint. actions then puts the buttons either in a WrappingRow, which
 * positions them itself in centred rows, or in a plain vertical layout. styleFilled and
 * styleOutlined set the button variant; in desktop mode they also fix the size, and otherwise they
 * set only a minimum height, so the column layout can stretch the buttons to full width.
 */
#include "screens/authenticator/totp_sheet_layout.h"

#include "ui/layout/breakpoint.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/widget_styles.h"

#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Side by side, centred, each row as wide as it may be; a row that cannot hold the next button
// starts another.
class WrappingRow : public QWidget
{
public:
    // Reparenting makes the row own and show the buttons as its children. No layout manages them,
    // so place() sets their geometry. The fixed vertical policy lets the height come from
    // heightForWidth.
    explicit WrappingRow(const QList<QPushButton*>& buttons) : m_buttons(buttons)
    {
        for (QPushButton* button : buttons)
            button->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override
    {
        int width = 0;
        for (QPushButton* button : m_buttons)
            width += sizeOf(button).width() + kSpacing;
        // The hint is the width of a single row: each button width plus 12, less the trailing
        // spacing. Buttons 220 and 180 wide give 412. qMax keeps an empty row at 0.
        return {qMax(0, width - kSpacing), heightForWidth(width)};
    }

protected:
    // Positions are applied only here, so any change in width wraps the rows again.
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    static constexpr int kSpacing = 12;
    static constexpr int kRowSpacing = 8;

    // A fixed-size button keeps its size whatever its hint says.
    static QSize sizeOf(const QPushButton* button)
    {
        return button->sizeHint().expandedTo(button->minimumSize()).boundedTo(button->maximumSize());
    }

    // Splits the buttons greedily into rows, then centres and stacks each row. With apply false it
    // only computes the total height, so heightForWidth and resizeEvent always agree. Example:
    // width 400 with buttons 220 and 180 wide gives 220 + 12 + 180 = 412 > 400, so the second
    // button starts a new row, and two 48-high rows give 48 + 8 + 48 = 104.
    int place(int width, bool apply) const
    {
        QList<QList<QPushButton*>> rows(1);
        int used = 0;
        for (QPushButton* button : m_buttons) {
            const int w = sizeOf(button).width();
            // The first button of a row is always taken, even when it is wider than the width, so
            // no row is left empty.
            if (!rows.last().isEmpty() && used + kSpacing + w > width) {
                rows.append(QList<QPushButton*>());
                used = 0;
            }
            used += (rows.last().isEmpty() ? 0 : kSpacing) + w;
            rows.last().append(button);
        }
        int y = 0;
        for (const QList<QPushButton*>& row : rows) {
            // Starting at -kSpacing cancels the spacing added after the row's last button.
            int rowWidth = -kSpacing;
            int rowHeight = 0;
            for (QPushButton* button : row) {
                rowWidth += sizeOf(button).width() + kSpacing;
                rowHeight = qMax(rowHeight, sizeOf(button).height());
            }
            // A row wider than the widget starts at its left edge rather than off it.
            int x = qMax(0, (width - rowWidth) / 2);
            for (QPushButton* button : row) {
                // visualRect mirrors the left-to-right position when the layout runs right to
                // left.
                if (apply)
                    button->setGeometry(
                        QStyle::visualRect(layoutDirection(), rect(), QRect(QPoint(x, y), sizeOf(button))));
                x += sizeOf(button).width() + kSpacing;
            }
            y += rowHeight + kRowSpacing;
        }
        // Drops the row spacing added after the last row.
        return qMax(0, y - kRowSpacing);
    }

    QList<QPushButton*> m_buttons;
};

} // namespace

bool TotpSheetLayout::isDesktop(const QWidget* widget)
{
    return Breakpoint::isWide(widget);
}

QWidget* TotpSheetLayout::actions(const QList<QPushButton*>& buttons, bool desktop)
{
    if (desktop)
        return new WrappingRow(buttons);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QPushButton* button : buttons)
        layout->addWidget(button);
    return column;
}

void TotpSheetLayout::styleFilled(QPushButton* button, bool desktop, QSize desktopSize)
{
    AppTheme::setButtonVariant(button, ButtonVariant::Filled);
    // Desktop buttons get the exact given size. Elsewhere only the height is set, so the column
    // can widen the button.
    if (desktop)
        button->setFixedSize(desktopSize);
    else
        button->setMinimumHeight(desktopSize.height());
}

void TotpSheetLayout::styleOutlined(QPushButton* button, bool desktop, const QColor& foreground)
{
    AppTheme::setButtonVariant(button, ButtonVariant::Outlined);
    // The outline takes the caller's foreground colour, so an outlined button's border matches its
    // text.
    WidgetStyles::setOutlineColor(button, foreground);
    if (desktop)
        button->setFixedSize(kOutlinedDesktopSize);
    else
        button->setMinimumHeight(kOutlinedDesktopSize.height());
}
