#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// One line of plain text that opens an editor: a click, or Enter or Space while it has the
// keyboard focus, emits activated(). Text that does not fit is cut with an ellipsis. It paints
// itself, so a long list of them costs no layout work.
class TapToEditText : public QWidget
{
    Q_OBJECT

public:
    // More characters than any screen shows on one line. A text is measured and elided only up to
    // here: both lay out every character given, which for a title of tens of megabytes (an import
    // can hold one) holds the window for a long while and takes several times the text's size.
    static constexpr qsizetype kShownCharacters = 2048;

    TapToEditText(const QFont& font, const QColor& color, QWidget* parent = nullptr);

    void setText(const QString& text);
    // What a screen reader hears in place of the text shown (a hidden password's dots, an empty
    // title); empty for the text itself.
    void setSpokenName(const QString& name);
    const QString& text() const { return m_text; }
    void setTextColor(const QColor& color);
    void setItalic(bool italic);

    // The width that shows the whole text in that font, as far as one line can show it.
    static int widthFor(const QFont& font, const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void activated();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyName();

    QString m_text;
    QString m_spokenName;
    QColor m_color;
};
