#pragma once

#include <QWidget>

class TextLabel;

// The brand block at the top of the narrow login and verification pages: the mark, the
// product's name, the same in every language, and its tagline.
class AppHeader : public QWidget
{
    Q_OBJECT

public:
    explicit AppHeader(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    TextLabel* m_title;
    TextLabel* m_tagline;
};
