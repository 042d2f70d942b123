#pragma once

#include <QColor>
#include <QLabel>

// A short plain text (a count, a status) on a filled pill whose ends stay half circles at any font
// height: a fixed corner radius would square them off under a taller fallback font.
class PillLabel : public QLabel
{
    Q_OBJECT

public:
    PillLabel(const QColor& fill, const QColor& textColor, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
};
