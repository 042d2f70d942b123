/*
 * Builds the About card of settings: a name block, a two-column grid of version and encryption
 * rows, and three text-style link buttons that each open an information dialog over the card. The
 * constructor lays the widgets out and connects the links. All visible text comes from
 * retranslate, which runs once at the end of construction, again on every language change, and
 * again whenever setVersion stores a new version, so the version row can be filled in after the
 * card is already on screen.
 */
#include "screens/settings/about_section.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "core/text/bidi_text.h"
#include "screens/settings/help_support_widget.h"
#include "screens/settings/privacy_policy_widget.h"
#include "screens/settings/terms_of_service_widget.h"
#include "ui/controls/text_label.h"

#include <QEvent>
#include <QGridLayout>
#include <QPushButton>

AboutSection::AboutSection(QWidget* parent)
    : Card(parent), m_name(new TextLabel(TextRole::TitleSmall)),
      m_formerName(new TextLabel(TextRole::Caption, AppColors::onSurfaceVariant())),
      m_versionLabel(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())),
      m_versionValue(new TextLabel(TextRole::BodyStrong)),
      m_encryptionLabel(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())),
      m_encryptionValue(new TextLabel(TextRole::BodyStrong)), m_privacy(addLink("settingsPrivacyPolicyLink")),
      m_terms(addLink("settingsTermsOfServiceLink")), m_help(addLink("settingsHelpSupportLink"))
{
    setObjectName(QStringLiteral("settingsAboutSection"));
    setIcon(AppIcon::Info);
    m_name->setObjectName(QStringLiteral("settingsAppName"));
    m_name->alignToLayout();
    m_versionValue->setObjectName(QStringLiteral("settingsVersionValue"));
    contentLayout()->addWidget(m_name);
    contentLayout()->addWidget(m_formerName);
    auto* info = new QGridLayout;
    // Only column 0 stretches, so each value is pushed to the trailing edge and label and value
    // sit at opposite ends of their row in either reading direction.
    info->setColumnStretch(0, 1);
    info->addWidget(m_versionLabel, 0, 0);
    info->addWidget(m_versionValue, 0, 1, Qt::AlignTrailing);
    info->addWidget(m_encryptionLabel, 1, 0);
    info->addWidget(m_encryptionValue, 1, 1, Qt::AlignTrailing);
    contentLayout()->addLayout(info);
    for (QPushButton* link : {m_privacy, m_terms, m_help})
        contentLayout()->addWidget(link);

    connect(m_privacy, &QPushButton::clicked, this, [this] { PrivacyPolicyWidget::show(this); });
    connect(m_terms, &QPushButton::clicked, this, [this] { TermsOfServiceWidget::show(this); });
    connect(m_help, &QPushButton::clicked, this, [this] { HelpSupportWidget::show(this); });
    // Must come last, since it writes into every label and link made above.
    retranslate();
}

// Returns a button with no parent and no text; the constructor's loop adds it to the content
// layout, and retranslate gives it its text.
QPushButton* AboutSection::addLink(const char* objectName)
{
    auto* link = new QPushButton;
    link->setObjectName(QString::fromLatin1(objectName));
    AppTheme::setButtonVariant(link, ButtonVariant::Text);
    return link;
}

void AboutSection::setVersion(const QString& version)
{
    m_version = version;
    retranslate();
}

void AboutSection::setDesktop(bool desktop)
{
    // Only the gap between the card's rows changes: 12 pixels on desktop, 8 otherwise.
    contentLayout()->setSpacing(desktop ? 12 : 8);
}

void AboutSection::changeEvent(QEvent* event)
{
    // Only a language change re-reads the texts; every event still goes on to Card.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Card::changeEvent(event);
}

void AboutSection::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    setTitle(texts.settingsAboutTitle());
    setSubtitle(texts.settingsAboutSubtitle());
    m_name->setText(texts.appName());
    m_formerName->setText(texts.appFormerName());
    // An empty m_version leaves the value blank instead of showing the edition alone in
    // parentheses; for a version such as 2.4 the value is the isolated number followed at once by
    // the isolated edition name inside parentheses, with no space between.
    m_versionLabel->setText(texts.settingsVersion());
    // Each run keeps its own order: the Latin version number and the edition's name in the
    // interface's script would otherwise mix into one run of either direction.
    m_versionValue->setText(m_version.isEmpty() ? QString()
                                                : BidiText::isolated(m_version) + u'(' +
                                                      BidiText::isolated(texts.settingsVersionSingleMachine()) + u')');
    m_encryptionLabel->setText(texts.settingsEncryption());
    m_encryptionValue->setText(texts.settingsEncryptionValue());
    // A button reads "&" as the mark of its shortcut letter; the links show it as written.
    const auto linkText = [](QString text) { return text.replace(u'&', QStringLiteral("&&")); };
    // A text such as "Terms & Conditions" becomes "Terms && Conditions", which the button draws
    // with one ampersand and no shortcut.
    m_privacy->setText(linkText(texts.settingsPrivacyPolicy()));
    m_terms->setText(linkText(texts.settingsTermsOfService()));
    m_help->setText(linkText(texts.settingsHelpSupport()));
}
