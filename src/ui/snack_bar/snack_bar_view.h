#pragma once

#include "ui/snack_bar/snack_bar.h"

#include <QWidget>

class QLabel;
class TextLabel;

// The bubble of one snack bar message. A click on it lets the message go early.
class SnackBarView : public QWidget
{
    Q_OBJECT

public:
    SnackBarView(const QString& text, SnackBarKind kind, QWidget* parent);

    // The width the message would like, within the given bounds.
    int preferredWidth(int minimum, int maximum) const;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SnackBarKind m_kind;
    QLabel* m_icon;
    TextLabel* m_text;
};
