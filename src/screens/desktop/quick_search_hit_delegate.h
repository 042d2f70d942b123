#pragma once

#include <QStyledItemDelegate>
#include <functional>

class QuickSearchHitModel;

// Draws a quick-search row (title, category and description, the code and copy buttons) and tells
// which of them a click hit. The buttons are drawn rather than made widgets, so a keystroke that
// changes thousands of rows builds none.
class QuickSearchHitDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 60;
    static constexpr int kButtonSize = 32;

    enum class Part { Row, CodeButton, CopyButton };

    // `codeTip` and `copyTip` give the buttons' tool tips in the current language.
    QuickSearchHitDelegate(const QuickSearchHitModel& model, std::function<QString()> codeTip,
                           std::function<QString()> copyTip, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where the row's buttons sit; the code button's rectangle is empty on rows without a code.
    QRect copyButtonRect(const QStyleOptionViewItem& option) const;
    QRect codeButtonRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    Part partAt(const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& position) const;

signals:
    void clicked(int row, QuickSearchHitDelegate::Part part);

private:
    const QuickSearchHitModel& m_model;
    std::function<QString()> m_codeTip;
    std::function<QString()> m_copyTip;
};
