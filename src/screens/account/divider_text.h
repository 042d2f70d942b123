#pragma once

#include <QWidget>

class TextLabel;

// A thin line, a grey word, another thin line.
class DividerText : public QWidget
{
    Q_OBJECT

public:
    explicit DividerText(QWidget* parent = nullptr);

    TextLabel* label() const { return m_label; }

private:
    TextLabel* m_label;
};
