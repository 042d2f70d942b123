/*
 * Builds the password generator tab: a card with the password, its copy button, strength bars and
 * a generate button, a card of length and character-set options, and a tips card. The slider and
 * the toggles write straight into m_length and m_sets and refresh the rating; only the generate
 * button makes a new password. The rating comes from those options, not from the characters of the
 * password shown. A breakpoint hides the authenticator card when wide and switches the tips title.
 * The window width decides whether the tips card moves into a second column.
 */
#include "screens/generator/password_generator_page.h"

#include "app_localizations.h"
#include "core/clipboard/clipboard_service.h"
#include "core/l10n/localizations_holder.h"
#include "screens/account/logout_utils.h"
#include "screens/authenticator/authenticator_link_card.h"
#include "screens/generator/generated_password_field.h"
#include "ui/clipboard/copy_failure.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/card.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/text_label.h"
#include "ui/controls/toggle_switch.h"
#include "ui/layout/breakpoint.h"
#include "ui/snack_bar/snack_bar.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/widget_styles.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// How long the generator's snack bars and copy-failure messages stay.
constexpr int kGeneratorMessageMilliseconds = 2000;
constexpr int kTipBulletDiameter = 8;

// Weak breaks out of the switch and falls to the error colour.
QColor colorOf(PasswordGeneratorPage::Strength strength)
{
    switch (strength) {
    case PasswordGeneratorPage::Strength::Strong:
        return AppColors::success();
    case PasswordGeneratorPage::Strength::Medium:
        return AppColors::warning();
    case PasswordGeneratorPage::Strength::Weak:
        break;
    }
    return AppColors::error();
}

// Even Weak lights two of the five bars, so the lowest rating still shows colour.
int barsOf(PasswordGeneratorPage::Strength strength)
{
    switch (strength) {
    case PasswordGeneratorPage::Strength::Strong:
        return 5;
    case PasswordGeneratorPage::Strength::Medium:
        return 3;
    case PasswordGeneratorPage::Strength::Weak:
        break;
    }
    return 2;
}

// A tip line: a small round bullet in the accent colour before the text.
TextLabel* addTip(QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    auto* bullet = new QWidget;
    WidgetStyles::setDisc(bullet, kTipBulletDiameter, AppColors::primary());
    auto* text = new TextLabel(TextRole::Body, AppColors::onSurfaceVariant());
    row->addWidget(bullet, 0, Qt::AlignVCenter);
    row->addWidget(text, 1);
    layout->addLayout(row);
    return text;
}

} // namespace

// Five short bars, the first ones in the rating's colour and the rest in light grey.
class StrengthBars : public QWidget
{
public:
    // Five 24-px bars with four 4-px gaps: 5 * 24 + 4 * 4 = 136 px wide and 6 px high.
    StrengthBars() { setFixedSize(5 * 24 + 4 * 4, 6); }

    void setRating(int bars, const QColor& color)
    {
        m_bars = bars;
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 5; ++i) {
            painter.setBrush(i < m_bars ? m_color : AppColors::outlineVariant());
            // Bar i starts at i * 28 from the left; right to left it is mirrored. With width 136,
            // bar 0 starts at 136 - 28 + 4 = 112 and ends at the right edge.
            const int x = layoutDirection() == Qt::RightToLeft ? width() - (i + 1) * 28 + 4 : i * 28;
            painter.drawRoundedRect(QRectF(x, 0, 24, height()), 3, 3);
        }
    }

private:
    int m_bars = 0;
    QColor m_color;
};

// Uses the system random source; the other constructor takes any source.
PasswordGeneratorPage::PasswordGeneratorPage(TabNavigation::Navigate onNavigate, QWidget* parent)
    : PasswordGeneratorPage(std::move(onNavigate), std::make_unique<SystemRandomSource>(), parent)
{
}

PasswordGeneratorPage::PasswordGeneratorPage(TabNavigation::Navigate onNavigate, std::unique_ptr<RandomSource> random,
                                             QWidget* parent)
    : TabPage(TabNavigation::kGenerator, &AppLocalizations::passwordGeneratorTitle, std::move(onNavigate),
              LogoutUtils::actionFor(this), parent),
      m_random(std::move(random)), m_subtitle(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())),
      m_passwordCard(new Card), m_passwordField(new GeneratedPasswordField),
      m_copy(new IconButton(AppIcon::Copy, {}, QStringLiteral("copyGeneratedPasswordButton"))),
      m_strengthTitle(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())), m_bars(new StrengthBars),
      m_strengthLabel(new TextLabel(TextRole::BodyStrong)), m_generate(new QPushButton), m_optionsCard(new Card),
      m_lengthTitle(new TextLabel(TextRole::BodyStrong)), m_lengthValue(new TextLabel(TextRole::BodyStrong)),
      m_slider(new QSlider(Qt::Horizontal)), m_tipsCard(new Card), m_cards(new QGridLayout),
      m_breakpoint(new Breakpoint(this)), m_authenticatorCard(new AuthenticatorLinkCard)
{
    setObjectName(QStringLiteral("passwordGeneratorPage"));

    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(16);
    columnLayout->addWidget(m_subtitle);
    columnLayout->addWidget(m_authenticatorCard);
    // The starting state; wideChanged keeps it in step later.
    m_authenticatorCard->setVisible(!m_breakpoint->isWide());

    m_passwordField->setObjectName(QStringLiteral("generatedPasswordField"));
    // A fixed-width font at the title's pixel size, so similar characters are told apart.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(AppTheme::font(TextRole::Title).pixelSize());
    m_passwordField->setFont(mono);
    // A password reads left to right in every language.
    m_passwordField->setLayoutDirection(Qt::LeftToRight);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(m_passwordField, 1);
    passwordRow->addWidget(m_copy);
    m_passwordCard->contentLayout()->addLayout(passwordRow);
    auto* strengthRow = new QHBoxLayout;
    strengthRow->setSpacing(12);
    strengthRow->addWidget(m_strengthTitle);
    strengthRow->addWidget(m_bars);
    strengthRow->addWidget(m_strengthLabel);
    strengthRow->addStretch(1);
    m_passwordCard->contentLayout()->addLayout(strengthRow);
    m_generate->setObjectName(QStringLiteral("generatePasswordButton"));
    m_generate->setIcon(AppIcons::icon(AppIcon::Refresh, AppColors::onPrimary()));
    AppTheme::setButtonVariant(m_generate, ButtonVariant::Filled);
    m_passwordCard->contentLayout()->addWidget(m_generate);
    m_cards->setSpacing(16);
    m_cards->setColumnStretch(0, 1);
    m_cards->addWidget(m_passwordCard, 0, 0);

    m_strengthLabel->setObjectName(QStringLiteral("generatorStrengthLabel"));
    m_lengthValue->setObjectName(QStringLiteral("generatorLengthValue"));
    auto* lengthRow = new QHBoxLayout;
    lengthRow->addWidget(m_lengthTitle, 1);
    lengthRow->addWidget(m_lengthValue);
    m_optionsCard->contentLayout()->addLayout(lengthRow);
    m_slider->setObjectName(QStringLiteral("passwordLengthSlider"));
    // A step of one for both keys and paging: each key press changes the length by one character.
    m_slider->setRange(kMinLength, kMaxLength);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    m_slider->setValue(m_length);
    m_optionsCard->contentLayout()->addWidget(m_slider);
    // Each toggle is bound by member pointer to one flag of m_sets. This order must match the
    // order of the texts in retranslate.
    addToggle(m_optionsCard->contentLayout(), "uppercaseSwitch", &PasswordCharacterSets::includeUppercase);
    addToggle(m_optionsCard->contentLayout(), "lowercaseSwitch", &PasswordCharacterSets::includeLowercase);
    addToggle(m_optionsCard->contentLayout(), "numbersSwitch", &PasswordCharacterSets::includeNumbers);
    addToggle(m_optionsCard->contentLayout(), "symbolsSwitch", &PasswordCharacterSets::includeSymbols);
    m_cards->addWidget(m_optionsCard, 1, 0);

    // Five tip lines, one per text in retranslate's tipTexts.
    for (int i = 0; i < 5; ++i)
        m_tips.append(addTip(m_tipsCard->contentLayout()));
    m_tipsCard->setObjectName(QStringLiteral("securityTipsCard"));
    columnLayout->addLayout(m_cards);
    columnLayout->addStretch(1);
    // Starts with one column; resizeEvent moves the tips card once the window is wide enough.
    arrangeCards(false);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("passwordGeneratorScroll"));
    AccessibleControl::markRegion(scroll, &AppLocalizations::passwordGeneratorTitle);
    AccessibleControl::nameAfter(m_passwordField, &AppLocalizations::generatedPasswordTitle);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(column);
    contentLayout()->addWidget(scroll);

    connect(m_generate, &QPushButton::clicked, this, &PasswordGeneratorPage::generatePassword);
    connect(m_copy, &IconButton::clicked, this, &PasswordGeneratorPage::copyPassword);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        m_length = value;
        updateView();
    });

    // The tips title depends on the breakpoint, so a width change retranslates.
    connect(m_breakpoint, &Breakpoint::wideChanged, this, [this](bool wide) {
        m_authenticatorCard->setVisible(!wide);
        retranslate();
    });

    retranslate();
    // Shows a password as soon as the page opens.
    generatePassword();
}

// The toggle starts from the flag's current value, writes each change back into m_sets and
// refreshes the rating. The pair is kept so that retranslate can name it.
ToggleSwitch* PasswordGeneratorPage::addToggle(QVBoxLayout* layout, const char* objectName,
                                               bool PasswordCharacterSets::*option)
{
    auto* row = new QHBoxLayout;
    auto* label = new TextLabel(TextRole::Body);
    auto* toggle = new ToggleSwitch;
    toggle->setObjectName(QString::fromLatin1(objectName));
    toggle->setChecked(m_sets.*option);
    row->addWidget(label, 1);
    row->addWidget(toggle);
    layout->addLayout(row);
    connect(toggle, &ToggleSwitch::toggled, this, [this, option](bool on) {
        m_sets.*option = on;
        updateView();
    });
    m_toggles.append({toggle, label});
    return toggle;
}

// An empty password is always Weak. Length 16 with all four sets scores 2 + 1 + 1 + 1 = 5, Strong.
// Length 10 with lowercase and numbers only scores 1 + 0 + 1 + 0 = 2, Weak: upper and lower case
// count only together.
PasswordGeneratorPage::Strength PasswordGeneratorPage::strengthFor(int length, const PasswordCharacterSets& sets,
                                                                   bool passwordEmpty)
{
    if (passwordEmpty)
        return Strength::Weak;
    int score = length >= 12 ? 2 : length >= 8 ? 1 : 0;
    if (sets.includeUppercase && sets.includeLowercase)
        ++score;
    if (sets.includeNumbers)
        ++score;
    if (sets.includeSymbols)
        ++score;
    if (score >= 5)
        return Strength::Strong;
    return score >= 3 ? Strength::Medium : Strength::Weak;
}

// With no character set on, the field is cleared instead of generating a password, and a warning
// asks for one. updateView runs first, so the copy button hides and the rating drops to Weak.
void PasswordGeneratorPage::generatePassword()
{
    const bool anySet =
        m_sets.includeUppercase || m_sets.includeLowercase || m_sets.includeNumbers || m_sets.includeSymbols;
    m_passwordField->setText(anySet ? PasswordGenerator::generate(m_length, m_sets, *m_random) : QString());
    updateView();
    if (!anySet)
        SnackBar::show(this, LocalizationsHolder::of(this).generatorSelectCharacterType(), SnackBarKind::Warning,
                       kGeneratorMessageMilliseconds);
}

// Nothing is copied from an empty field. The message tells whether copySecret reported the
// clipboard will be cleared, and a thrown error shows the failure message instead.
void PasswordGeneratorPage::copyPassword()
{
    const QString password = m_passwordField->text();
    if (password.isEmpty())
        return;
    try {
        const bool wipeArmed = ClipboardService::copySecret(password);
        const AppLocalizations& texts = LocalizationsHolder::of(this);
        SnackBar::show(this, wipeArmed ? texts.passwordCopiedAutoClear() : texts.passwordCopied(),
                       SnackBarKind::Success, kGeneratorMessageMilliseconds);
    } catch (const std::exception& error) {
        CopyFailure::tell(this, error, kGeneratorMessageMilliseconds);
    }
}

// Recomputes everything shown from the length, the sets and whether the field holds text. It runs
// after each option change, each generation and each retranslation.
void PasswordGeneratorPage::updateView()
{
    const bool hasPassword = !m_passwordField->text().isEmpty();
    m_copy->setVisible(hasPassword);
    m_lengthValue->setText(QString::number(m_length));
    const Strength strength = strengthFor(m_length, m_sets, !hasPassword);
    m_bars->setRating(barsOf(strength), colorOf(strength));
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    m_strengthLabel->setText(strength == Strength::Strong   ? texts.strengthStrong()
                             : strength == Strength::Medium ? texts.strengthMedium()
                                                            : texts.strengthWeak());
    AppTheme::setTextColor(m_strengthLabel, colorOf(strength));
}

// In two columns the tips card spans rows 0 to 1 of column 1, at a fixed width and aligned to the
// top. In one column it moves to row 2, and its width limits are lifted to undo setFixedWidth. The
// generate button hugs the leading side only in two columns.
void PasswordGeneratorPage::arrangeCards(bool twoColumns)
{
    m_twoColumns = twoColumns;
    m_cards->removeWidget(m_tipsCard);
    if (twoColumns) {
        m_cards->addWidget(m_tipsCard, 0, 1, 2, 1, Qt::AlignTop);
        m_tipsCard->setFixedWidth(kTipsColumnWidth);
    } else {
        m_cards->addWidget(m_tipsCard, 2, 0);
        m_tipsCard->setMinimumWidth(0);
        m_tipsCard->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_passwordCard->contentLayout()->setAlignment(m_generate, twoColumns ? Qt::AlignLeading : Qt::Alignment());
}

// Judged by the top-level window's width, not the page's. The cards move only when the mode flips.
void PasswordGeneratorPage::resizeEvent(QResizeEvent* event)
{
    const bool twoColumns = window()->width() > kTwoColumnsMinWidth;
    if (twoColumns != m_twoColumns)
        arrangeCards(twoColumns);
    TabPage::resizeEvent(event);
}

void PasswordGeneratorPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    TabPage::changeEvent(event);
}

void PasswordGeneratorPage::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    m_subtitle->setText(texts.passwordGeneratorSubtitle());
    m_passwordCard->setTitle(texts.generatedPasswordTitle());
    m_passwordCard->setSubtitle(texts.generatedPasswordSubtitle());
    m_passwordField->setPlaceholderText(texts.generatedPasswordSubtitle());
    m_copy->setToolTipText(texts.quickSearchCopyPassword());
    m_strengthTitle->setText(texts.strengthLabel());
    m_generate->setText(texts.generateNewPassword());
    m_optionsCard->setTitle(texts.passwordOptionsTitle());
    m_optionsCard->setSubtitle(texts.passwordOptionsSubtitle());
    m_lengthTitle->setText(texts.passwordLengthLabel());
    m_slider->setAccessibleName(texts.passwordLengthLabel());
    // Follows the order of the addToggle calls in the constructor; the array holds four texts for
    // the four toggles.
    const QString toggleTexts[] = {texts.uppercaseLetters(), texts.lowercaseLetters(), texts.numbersLabel(),
                                   texts.symbolsLabel()};
    for (qsizetype i = 0; i < m_toggles.size(); ++i) {
        m_toggles[i].second->setText(toggleTexts[i]);
        m_toggles[i].first->setAccessibleName(toggleTexts[i]);
    }
    // The title depends on the breakpoint, which is why wideChanged calls this method.
    m_tipsCard->setTitle(m_breakpoint->isWide() ? texts.securityTipsTitle() : texts.passwordSecurityTipsTitle());
    const QString tipTexts[] = {texts.tipUse12Chars(), texts.tipMixCharacters(), texts.tipAvoidPersonalInfo(),
                                texts.tipUniquePasswords(), texts.tipChangeRegularly()};
    for (qsizetype i = 0; i < m_tips.size(); ++i)
        m_tips[i]->setText(tipTexts[i]);
    // Refreshes the strength label in the new language as well.
    updateView();
}
