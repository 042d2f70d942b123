#pragma once

#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"

#include <QLabel>

// A label for any text the app shows, including names, titles and server messages: always
// plain text, so markup in user data is shown as typed, wrapped, and sized by its role.
class TextLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TextLabel(TextRole role = TextRole::Body, const QColor& color = AppColors::onSurface(),
                       QWidget* parent = nullptr);
    TextLabel(const QString& text, TextRole role, const QColor& color, QWidget* parent = nullptr);

    // Lines the text up with the layout's leading edge rather than by its own script, so a Latin
    // name in an Arabic layout (or an Arabic one in a Latin layout) lines up with the rows beside
    // it; later changes of the layout direction are followed.
    void alignToLayout();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyLayoutAlignment();

    bool m_alignedToLayout = false;
};
