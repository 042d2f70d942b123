#pragma once

#include <QWidget>

class IconButton;
class TextLabel;

// The code of an open account sheet: the caption, the code in large type and, beside it, an
// optional copy button.
class TotpCodeDisplay : public QWidget
{
    Q_OBJECT

public:
    explicit TotpCodeDisplay(bool withCopyButton, QWidget* parent = nullptr);

    // An empty code reads "------".
    void setCode(const QString& code);
    QString shownCode() const;

signals:
    void copyRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    TextLabel* m_caption;
    TextLabel* m_code;
    IconButton* m_copy = nullptr;
};
