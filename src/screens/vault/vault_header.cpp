/*
 * Builds the vault page's header row: brand mark, app name over a cloud-marked status line, lock
 * button, a disc with the user's initial, and the account button. One logged-in flag drives three
 * things together: the initial, the status text and the account button's state, and setLoggedIn
 * refreshes all of them. Texts are set only in retranslate, which runs once at construction and
 * again on each language change.
 */
#include "screens/vault/vault_header.h"

#include "app_localizations.h"
#include "core/account/stored_user.h"
#include "core/l10n/localizations_holder.h"
#include "core/lock/lock_service.h"
#include "screens/account/account_button.h"
#include "ui/controls/brand_mark.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/text_label.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/widget_styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

namespace {

// Shared by the initial's disc and the brand mark, so both sit at the same size in the row.
constexpr int kInitialDiameter = 40;

} // namespace

VaultHeader::VaultHeader(bool isLoggedIn, QWidget* parent)
    : QWidget(parent), m_isLoggedIn(isLoggedIn), m_appName(new TextLabel(TextRole::TitleSmall, AppColors::onSurface())),
      m_status(new TextLabel(TextRole::Caption, AppColors::onSurfaceVariant())),
      m_lockButton(new IconButton(AppIcon::Lock, QString(), QStringLiteral("vaultHeaderLockButton"))),
      m_initial(new QLabel), m_accountButton(new AccountButton(this))
{
    setObjectName(QStringLiteral("vaultHeader"));
    m_appName->setObjectName(QStringLiteral("vaultHeaderAppName"));
    m_appName->alignToLayout();
    m_status->setObjectName(QStringLiteral("vaultHeaderStatus"));
    m_initial->setObjectName(QStringLiteral("vaultHeaderInitial"));
    // Plain text, so a name beginning with "<" shows as written and is never read as markup.
    m_initial->setTextFormat(Qt::PlainText);
    m_initial->setAlignment(Qt::AlignCenter);
    QFont initialFont = m_initial->font();
    initialFont.setBold(true);
    m_initial->setFont(initialFont);
    WidgetStyles::setDisc(m_initial, kInitialDiameter, AppColors::primaryContainer(), AppColors::onPrimaryContainer());

    auto* statusLine = new QHBoxLayout;
    statusLine->setSpacing(4);
    auto* cloud = new QLabel;
    cloud->setPixmap(AppIcons::icon(AppIcon::Cloud, AppColors::onSurfaceVariant()).pixmap(14, 14));
    statusLine->addWidget(cloud);
    statusLine->addWidget(m_status, 1);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(m_appName);
    names->addLayout(statusLine);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new BrandMark(kInitialDiameter, 22, AppIcon::ShieldFilled));
    layout->addLayout(names, 1);
    layout->addWidget(m_lockButton);
    layout->addWidget(m_initial);
    m_accountButton->setLoggedIn(m_isLoggedIn);
    layout->addWidget(m_accountButton);
    // Locking goes through the app-wide service; the header keeps no lock state of its own.
    connect(m_lockButton, &QToolButton::clicked, this, [] { LockService::lockApp(); });
    loadUserInitial();
    retranslate();
}

void VaultHeader::setLoggedIn(bool isLoggedIn)
{
    // The page makes its header before its first login check, whose answer the initial must show.
    if (std::exchange(m_isLoggedIn, isLoggedIn) != isLoggedIn)
        loadUserInitial();
    // The account button and texts are refreshed even when the flag is unchanged; only the
    // initial's reload, which reads the stored user, is skipped then.
    m_accountButton->setLoggedIn(isLoggedIn);
    retranslate();
}

// A guest gets "G". Otherwise the name is used, or the email when the name is empty, and its first
// character is upper-cased: name "ada" gives "A". With both empty the disc shows "U".
void VaultHeader::loadUserInitial()
{
    if (!m_isLoggedIn) {
        m_userInitial = QStringLiteral("G");
    } else {
        const StoredUser user = StoredUser::load();
        const QString source = !user.name.isEmpty() ? user.name : user.email;
        m_userInitial = source.isEmpty() ? QStringLiteral("U") : source.left(1).toUpper();
    }
    m_initial->setText(m_userInitial);
}

void VaultHeader::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    m_appName->setText(texts.appName());
    // Only a logged-in vault is described as synced.
    m_status->setText(m_isLoggedIn ? texts.vaultStatusEncryptedSynced() : texts.vaultStatusEncrypted());
    m_lockButton->setToolTipText(texts.lockVault());
}

void VaultHeader::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The base handler still runs for every event, language changes included.
    QWidget::changeEvent(event);
}
