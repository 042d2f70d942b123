#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

class QAbstractButton;
class QApplication;
class QWidget;

// Type sizes by role, in logical pixels so that layouts measured on an 8-pixel grid hold on every
// screen; the family stays the system's own.
enum class TextRole {
    Headline,   // page titles
    Title,      // dialog and sheet titles
    TitleSmall, // card titles, list row titles
    Body,
    BodyStrong,
    Label, // buttons, chips, field labels
    Caption,
};

enum class ButtonVariant {
    Outlined, // the default look of a push button
    Filled,
    Tonal,
    Text,
    Destructive,     // filled in the error colour
    DestructiveText, // text in the error colour
};

// The app's single light theme: the palette is the source of truth, and a small style sheet
// derived from it shapes buttons, fields, scroll bars and tool tips.
class AppTheme
{
public:
    static AppTheme lightTheme();

    const QPalette& palette() const { return m_palette; }
    QString styleSheet() const;
    // Installs the style, palette, font, style sheet and focus ring for the whole application.
    void applyTo(QApplication& application) const;

    // A colour as style sheets spell it.
    static QString cssColor(const QColor& color);
    static QFont font(TextRole role);
    // The body text's font at a size and weight of its own.
    static QFont font(int pixelSize, QFont::Weight weight);
    static void setTextRole(QWidget* widget, TextRole role);
    static void setTextColor(QWidget* widget, const QColor& color);
    static void setButtonVariant(QAbstractButton* button, ButtonVariant variant);

private:
    explicit AppTheme(const QPalette& palette);

    QPalette m_palette;
};
