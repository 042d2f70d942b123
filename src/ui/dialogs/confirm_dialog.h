#pragma once

#include "ui/dialogs/dialog_card.h"

// A question with a cancel and a confirm action, opened with the focus on cancel. The destructive
// style paints the confirm action in the error colour, for deletions.
class ConfirmDialog : public DialogCard
{
    Q_OBJECT

public:
    enum class Style { Normal, Destructive };

    ConfirmDialog(QWidget* parent, const QString& title, const QString& message, const QString& cancelText,
                  const QString& confirmText, Style style = Style::Normal);

signals:
    void confirmed();
    void cancelled();
};
