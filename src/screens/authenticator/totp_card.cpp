/*
 * Draws one authenticator account as a card that can be focused and clicked. It shows the names, a
 * code line with reveal, copy and delete buttons, a countdown that appears only while the code is
 * revealed, and a chip for a linked vault entry. The owner calls setItem for the names and the
 * link, and setLiveCode on each code tick. showCode turns m_code, m_secondsLeft and m_revealed
 * into either the code with its countdown or a row of dots. Clicks, Enter and Space on the card
 * emit openRequested, and the three buttons' clicks are passed on as signals of their own.
 */
#include "screens/authenticator/totp_card.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "screens/authenticator/linked_vault_chip.h"
#include "screens/authenticator/totp_countdown.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/elided_label.h"
#include "ui/controls/icon_button.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

TotpCard::TotpCard(QWidget* parent)
    : QFrame(parent), m_secondsLeft(m_item.period),
      m_title(new ElidedLabel(AppTheme::font(TextRole::TitleSmall), AppColors::onSurface())),
      m_subtitle(new ElidedLabel(AppTheme::font(TextRole::Caption), AppColors::onSurfaceVariant())),
      m_codeText(new QLabel), m_reveal(new IconButton(AppIcon::Visibility, {}, QStringLiteral("totpCardReveal"))),
      m_copy(new IconButton(AppIcon::Copy, {}, QStringLiteral("totpCardCopy"))),
      m_delete(new IconButton(AppIcon::Delete, {}, QStringLiteral("totpCardDelete"))), m_countdown(new TotpCountdown),
      m_chip(new LinkedVaultChip({}, {}))
{
    setObjectName(QStringLiteral("totpCard"));
    AccessibleControl::setRole(this, QAccessible::Button);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    m_title->setObjectName(QStringLiteral("totpCardTitle"));
    m_subtitle->setObjectName(QStringLiteral("totpCardSubtitle"));
    m_codeText->setObjectName(QStringLiteral("totpCardCode"));
    // Plain text stops a code from ever being read as rich text.
    m_codeText->setTextFormat(Qt::PlainText);
    // Fixed left to right so the digits keep their order in right-to-left languages.
    m_codeText->setLayoutDirection(Qt::LeftToRight);
    m_delete->setIconColor(AppColors::error());
    m_countdown->setObjectName(QStringLiteral("totpCardCountdown"));

    auto* codeLine = new QHBoxLayout;
    codeLine->setSpacing(0);
    codeLine->addWidget(m_codeText, 1);
    codeLine->addWidget(m_reveal);
    codeLine->addWidget(m_copy);
    codeLine->addWidget(m_delete);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 8, 12);
    layout->setSpacing(4);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    layout->addLayout(codeLine);
    layout->addWidget(m_countdown);
    layout->addWidget(m_chip);
    // The countdown appears only when the code is revealed, and the chip only for a linked item.
    m_countdown->hide();
    m_chip->hide();

    connect(m_reveal, &IconButton::clicked, this, &TotpCard::revealToggled);
    connect(m_copy, &IconButton::clicked, this, &TotpCard::copyRequested);
    connect(m_delete, &IconButton::clicked, this, &TotpCard::deleteRequested);
    showNames();
    showCode();
    retranslate();
}

// Returns the delete button so the next card can be chained after it: A's result passed to B gives
// A, A's three buttons, then B and its buttons.
QWidget* TotpCard::followInTabOrder(QWidget* previous)
{
    // Qt moves a widget in the Tab order without its children, which would all end up behind the
    // last card; the buttons go as they are drawn, right behind their own card.
    const QList<QWidget*> order{this, m_reveal, m_copy, m_delete};
    for (QWidget* next : order) {
        setTabOrder(previous, next);
        previous = next;
    }
    return previous;
}

int TotpCard::shapeOf(const TotpItem& item, bool revealed)
{
    // Example: an item with both an issuer and a label, hidden and unlinked, gives Plain |
    // WithSubtitle.
    int shape = Plain;
    // Uses the same rule as showNames for whether a subtitle is shown.
    if (!item.issuer.isEmpty() && !item.label.isEmpty())
        shape |= WithSubtitle;
    if (revealed)
        shape |= Revealed;
    if (item.isLinked())
        shape |= Linked;
    return shape;
}

void TotpCard::setItem(const TotpItem& item)
{
    // Only the names and the chip are refreshed; the code and its countdown keep their old values
    // until the next setLiveCode or reveal.
    m_item = item;
    showNames();
    m_chip->setVisible(m_item.isLinked());
    if (m_item.isLinked())
        m_chip->setLink(*m_item.linkedCategory, *m_item.linkedTitle);
}

void TotpCard::setLiveCode(const std::optional<TotpLiveCode>& live)
{
    // With no live code, the card shows the unavailable code and a full period.
    const QString code = live ? live->code : TotpCodePass::kUnavailableCode;
    const int seconds = live ? live->secondsLeft : m_item.period;
    // An unchanged code and an unchanged second count do nothing at all.
    if (code == m_code && seconds == m_secondsLeft)
        return;
    const bool codeChanged = code != m_code;
    m_code = code;
    m_secondsLeft = seconds;
    // A hidden code shows neither the code nor the seconds: only a new length of its dots.
    if (m_revealed || codeChanged)
        showCode();
}

void TotpCard::setRevealed(bool revealed)
{
    if (revealed == m_revealed)
        return;
    m_revealed = revealed;
    // The countdown's visibility follows the reveal state.
    m_countdown->setVisible(revealed);
    showCode();
    // Rebuilds the reveal button's icon and tooltip for the new state.
    retranslate();
}

void TotpCard::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    // Repaints so that the border width and colour follow the highlight.
    update();
}

QString TotpCard::shownCode() const
{
    // While the code is hidden this returns the dots, not the code.
    return m_codeText->text();
}

QString TotpCard::maskFor(const QString& code)
{
    // Always six to eight bullet characters: a 4-character code shows 6 and a 10-character code
    // shows 8.
    return QString(qBound(qsizetype(6), code.size(), qsizetype(8)), QChar(0x2022));
}

void TotpCard::showNames()
{
    const bool hasIssuer = !m_item.issuer.isEmpty();
    m_title->setText(hasIssuer ? m_item.issuer : m_item.displayName());
    const bool hasSubtitle = hasIssuer && !m_item.label.isEmpty();
    m_subtitle->setText(hasSubtitle ? m_item.label : QString());
    setAccessibleName(m_item.displayName());
    m_subtitle->setVisible(hasSubtitle);
}

void TotpCard::showCode()
{
    // An empty code falls back to the unavailable code, so the label is never left blank.
    const QString code = m_code.isEmpty() ? TotpCodePass::kUnavailableCode : m_code;
    QFont font = AppTheme::font(TextRole::Headline);
    if (m_revealed) {
        font.setPixelSize(26);
        font.setBold(true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        m_codeText->setText(code);
        AppTheme::setTextColor(m_codeText, AppColors::primary());
        // The countdown is only updated while revealed, and revealing calls this again, so it is
        // current whenever it is shown.
        m_countdown->setRemaining(m_secondsLeft, m_item.period);
    } else {
        font.setPixelSize(20);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        m_codeText->setText(maskFor(code));
        AppTheme::setTextColor(m_codeText, AppColors::onSurfaceVariant());
    }
    // setFont is skipped when the font is unchanged, so a tick that only changes the text does not
    // restyle the label.
    if (m_codeText->font() != font)
        m_codeText->setFont(font);
}

void TotpCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TotpCard::keyPressEvent(QKeyEvent* event)
{
    // Enter, Return and Space open the account; all other keys go to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit openRequested();
        return;
    }
    QFrame::keyPressEvent(event);
}

void TotpCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit openRequested();
    QFrame::mouseReleaseEvent(event);
}

void TotpCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Focus only changes the border colour; the highlight alone makes the border thicker.
    const int border = m_highlighted ? 2 : 1;
    QColor borderColor = m_highlighted || hasFocus() ? AppColors::primary() : AppColors::outlineVariant();
    // The pen is centred on the path, so insetting by half its width keeps the whole border inside
    // the widget: 0.5 for 1 px and 1 for 2 px.
    const qreal inset = border / 2.0;
    painter.setPen(QPen(borderColor, border));
    // The hover fill depends on the WA_Hover attribute set in the constructor.
    painter.setBrush(underMouse() ? AppColors::surfaceContainer() : AppColors::surface());
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 12, 12);
}

void TotpCard::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    // The icon and tooltip depend on the reveal state, so setRevealed calls this as well.
    m_reveal->setAppIcon(m_revealed ? AppIcon::VisibilityOff : AppIcon::Visibility);
    m_reveal->setToolTipText(m_revealed ? texts.totpHideCode() : texts.totpShowCode());
    m_copy->setToolTipText(texts.totpCopyCode());
    m_delete->setToolTipText(texts.commonDelete());
}
