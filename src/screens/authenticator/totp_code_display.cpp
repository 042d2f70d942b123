/*
 * Shows a one-time code in large bold type under a localized caption, with an optional copy button
 * whose click is passed on as copyRequested. setCode puts the shared unavailable placeholder in
 * place of an empty code, and retranslate fills the caption and tooltip at construction and again
 * on each language change.
 */
#include "screens/authenticator/totp_code_display.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "core/totp/totp_code_pass.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/text_label.h"
#include "ui/theme/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

TotpCodeDisplay::TotpCodeDisplay(bool withCopyButton, QWidget* parent)
    : QWidget(parent), m_caption(new TextLabel(TextRole::Caption, AppColors::onSurfaceVariant())),
      m_code(new TextLabel(TextRole::Headline, AppColors::onSurface()))
{
    m_code->setObjectName(QStringLiteral("totpSheetCode"));
    QFont font = m_code->font();
    font.setPixelSize(32);
    font.setBold(true);
    // Digits are spaced 4 pixels apart on top of the bold 32-pixel face, so a code reads as
    // separate characters.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    m_code->setFont(font);
    // The code keeps a left-to-right layout even when the application runs right to left.
    m_code->setLayoutDirection(Qt::LeftToRight);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_code);
    // Without the button m_copy stays null, which is why retranslate checks it before setting the
    // tooltip.
    if (withCopyButton) {
        m_copy = new IconButton(AppIcon::Copy, {}, QStringLiteral("totpSheetCopyCode"));
        connect(m_copy, &IconButton::clicked, this, &TotpCodeDisplay::copyRequested);
        row->addWidget(m_copy);
    }
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_caption);
    layout->addLayout(row);
    // Empty at first, so the placeholder shows until a caller passes a real code.
    setCode({});
    retranslate();
}

void TotpCodeDisplay::setCode(const QString& code)
{
    const QString shown = code.isEmpty() ? TotpCodePass::kUnavailableCode : code;
    // Skips setText when the shown text is already there, so repeated calls with the same code
    // leave the label alone.
    if (m_code->text() != shown)
        m_code->setText(shown);
}

QString TotpCodeDisplay::shownCode() const
{
    return m_code->text();
}

void TotpCodeDisplay::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void TotpCodeDisplay::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    m_caption->setText(texts.totpCodeLabel());
    if (m_copy)
        m_copy->setToolTipText(texts.totpCopyCode());
}
