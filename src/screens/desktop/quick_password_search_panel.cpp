/*
 * Builds the quick-search panel. The vault is read once into a hit model, the field's text narrows
 * that model at each keystroke, and a stacked body shows a hint, a no-results state or the list.
 * Keys reach the field and the list through an event filter, and clicks on the drawn row buttons
 * come through the delegate's clicked signal; both paths end in copyPassword or copyCode. A
 * successful copy calls the host's close callback, while a failed one shows a message and leaves
 * the panel open.
 */
#include "screens/desktop/quick_password_search_panel.h"

#include "app_localizations.h"
#include "core/clipboard/clipboard_service.h"
#include "core/crypto/encryption_service.h"
#include "core/l10n/localizations_holder.h"
#include "core/text/bidi_text.h"
#include "core/totp/totp_store.h"
#include "core/vault/vault_repository.h"
#include "screens/desktop/quick_search_hit_delegate.h"
#include "screens/desktop/quick_search_hit_model.h"
#include "ui/clipboard/copy_failure.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/empty_state.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/search_field.h"
#include "ui/controls/text_label.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/widget_styles.h"

#include <QAction>
#include <QDebug>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace {

// How long a copy failure message stays; both copy paths pass it to CopyFailure::tell.
constexpr int kFailureMilliseconds = 2000;

// The main Return key and the keypad Enter both count, so either copies.
bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Ctrl+Enter copies a one-time code where Enter copies the password.
bool isCodeCopy(const QKeyEvent& event)
{
    return isEnter(event.key()) && event.modifiers().testFlag(Qt::ControlModifier);
}

// What the code's button and a row with a code tell of the key. The keys' names come from the
// catalogue: the toolkit's translations leave the Return key unnamed in several languages.
QString codeKeyTip(const AppLocalizations& texts)
{
    return texts.quickSearchCopyCodeShortcut(BidiText::isolated(texts.quickSearchCopyCodeKeys()));
}

// Gives the vault's categories, or an empty list when the document is unreadable or reading it
// throws. Either failure is only logged, so the panel then opens with no entries instead of
// failing to open.
QList<VaultCategory> readVault()
{
    try {
        const VaultDocument& document = VaultRepository::instance().document();
        if (!document.isUnreadable())
            return document.categories();
        qWarning().noquote() << "Quick search load error: the stored vault is not a readable vault document";
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Quick search load error: ") + QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

// The order of the steps below matters. load() must make the model before retranslate() hands it
// the code tip. m_query is set from the kept text before setText, so the textChanged that setText
// sends finds an unchanged trimmed query, and applyQuery skips a second refresh.
QuickPasswordSearchPanel::QuickPasswordSearchPanel(std::function<void()> onClose, QString& queryText, QWidget* parent)
    : QWidget(parent), m_onClose(std::move(onClose)), m_queryText(queryText),
      m_title(new TextLabel(TextRole::Title, AppColors::onSurface())),
      m_closeButton(new IconButton(AppIcon::Close, {}, QStringLiteral("quickSearchCloseButton"))),
      m_field(new QLineEdit), m_body(new QStackedWidget),
      m_emptyHint(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())),
      m_noResults(new EmptyState(AppIcon::SearchOff, {})), m_list(new QListView)
{
    setObjectName(QStringLiteral("quickPasswordSearchPanel"));
    // With autoFillBackground on, the palette's Window colour is painted behind the children.
    setAutoFillBackground(true);
    QPalette surface = palette();
    surface.setColor(QPalette::Window, AppColors::surface());
    setPalette(surface);

    auto* header = new QHBoxLayout;
    header->addWidget(m_title, 1);
    header->addWidget(m_closeButton);
    connect(m_closeButton, &IconButton::clicked, this, [this] { m_onClose(); });

    m_field->setObjectName(QStringLiteral("quickSearchField"));
    m_field->setClearButtonEnabled(true);
    // Escape closes the window whatever the field holds, so the clear button is a Tab stop.
    SearchField::decorate(m_field, &AppLocalizations::quickSearchTitle, SearchField::Clearing::ByButton);
    WidgetStyles::setFilledField(m_field, WidgetStyles::FilledField::Search);
    connect(m_field, &QLineEdit::textChanged, this, &QuickPasswordSearchPanel::applyQuery);
    // This fires only for Enter without Ctrl: the event filter takes Ctrl+Enter before the field
    // sees it.
    connect(m_field, &QLineEdit::returnPressed, this, &QuickPasswordSearchPanel::copyFirstHit);
    // Lets eventFilter see the field's Ctrl+Enter and Down before the line edit handles them.
    m_field->installEventFilter(this);

    m_emptyHint->setObjectName(QStringLiteral("quickSearchEmptyHint"));
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_noResults->setObjectName(QStringLiteral("quickSearchNoResults"));
    m_list->setObjectName(QStringLiteral("quickSearchResults"));
    AccessibleControl::nameAfter(m_list, &AppLocalizations::searchResultsLabel);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets eventFilter handle Enter on the current row and select a first row when focus arrives.
    m_list->installEventFilter(this);
    // refreshHits picks among these three pages by widget, so their order here does not matter.
    m_body->addWidget(m_emptyHint);
    m_body->addWidget(m_noResults);
    m_body->addWidget(m_list);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(m_field);
    layout->addWidget(m_body, 1);

    load();
    retranslate();
    m_query = m_queryText.trimmed();
    m_field->setText(m_queryText);
    refreshHits();
    // Queued to run from the event loop after the constructor returns, once the caller has placed
    // the panel. The cursor goes after the last character of the restored query.
    QTimer::singleShot(0, this, [this] {
        m_field->setFocus();
        m_field->setCursorPosition(int(m_field->text().size()));
    });
}

QuickPasswordSearchPanel::~QuickPasswordSearchPanel() = default;

void QuickPasswordSearchPanel::load()
{
    // The model holds one hit per entry across all categories. The delegate's tip callbacks read
    // the catalogue each time a tip shows. A click on the code button copies the code, and a click
    // on the copy button or anywhere else on the row copies the password.
    m_model = new QuickSearchHitModel(readVault(), this);
    m_delegate = new QuickSearchHitDelegate(
        *m_model, [this] { return codeKeyTip(LocalizationsHolder::of(this)); },
        [this] { return LocalizationsHolder::of(this).quickSearchCopyPassword(); }, this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    connect(m_delegate, &QuickSearchHitDelegate::clicked, this, [this](int row, QuickSearchHitDelegate::Part part) {
        if (part == QuickSearchHitDelegate::Part::CodeButton)
            copyCode(row);
        else
            copyPassword(row);
    });
}

// Sets every visible text from the current catalogue. Passing the code tip to the model also makes
// it report new accessible descriptions for the rows shown.
void QuickPasswordSearchPanel::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    m_title->setText(texts.quickSearchTitle());
    m_closeButton->setToolTipText(texts.commonCancel());
    m_field->setPlaceholderText(texts.quickSearchHint());
    m_emptyHint->setText(texts.quickSearchEmptyHint());
    m_noResults->setTitle(texts.searchNoResultsTitle());
    m_noResults->setSubtitle(texts.searchNoResultsSubtitle());
    m_model->setCodeKeyTip(codeKeyTip(texts));
}

// The untrimmed text goes to the host, so the next quick search shows it as typed. The list
// refreshes only when the trimmed query changes: typing "mail" then "mail " keeps the current rows
// without a model reset.
void QuickPasswordSearchPanel::applyQuery(const QString& text)
{
    m_queryText = text;
    const QString query = text.trimmed();
    if (query == m_query)
        return;
    m_query = query;
    refreshHits();
}

// The empty query is checked first, so the hint shows rather than the no-results state when the
// model has no rows for it.
void QuickPasswordSearchPanel::refreshHits()
{
    m_model->setQuery(m_query);
    if (m_query.isEmpty())
        m_body->setCurrentWidget(m_emptyHint);
    else if (m_model->rowCount() == 0)
        m_body->setCurrentWidget(m_noResults);
    else
        m_body->setCurrentWidget(m_list);
}

// With no rows, Enter neither copies nor closes the window.
void QuickPasswordSearchPanel::copyFirstHit()
{
    if (m_model->rowCount() > 0)
        copyPassword(0);
}

// Acts only while the list is the page shown. It moves focus there and makes the first row
// current, so arrows and Enter start from the top.
void QuickPasswordSearchPanel::enterList()
{
    if (m_body->currentWidget() != m_list)
        return;
    m_list->setFocus(Qt::TabFocusReason);
    m_list->setCurrentIndex(m_model->index(0));
}

// An entry with no stored cipher text copies an empty buffer without decrypting. A decryption or
// clipboard error is reported and returns before m_onClose, so only a successful copy closes the
// window.
void QuickPasswordSearchPanel::copyPassword(int row)
{
    try {
        const QString& encrypted = m_model->hit(row).encryptedPassword;
        SecretBuffer password = encrypted.isEmpty() ? SecretBuffer() : EncryptionService::decryptPassword(encrypted);
        ClipboardService::copyPasswordBytes(password);
    } catch (const std::exception& error) {
        CopyFailure::tell(this, error, kFailureMilliseconds);
        return;
    }
    m_onClose();
}

// The code is worked out at the moment of copying, from the hit's totpId. A thrown error is
// reported and keeps the window open, like a missing code.
void QuickPasswordSearchPanel::copyCode(int row)
{
    try {
        const std::optional<QString> code = TotpStore::currentCodeFromVaultFields(m_model->hit(row).totpId);
        // An account that no longer exists gives no code; the window stays for another choice.
        if (!code || code->isEmpty())
            return;
        ClipboardService::copyPassword(*code);
    } catch (const std::exception& error) {
        CopyFailure::tell(this, error, kFailureMilliseconds);
        return;
    }
    m_onClose();
}

void QuickPasswordSearchPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// An Escape that comes up to the panel closes it; any other key goes to the base handling.
void QuickPasswordSearchPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_onClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returning true swallows the key, so the field or the list does not act on it a second time.
bool QuickPasswordSearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+Enter in the field is consumed even when nothing matches. It therefore never turns
        // into returnPressed and a password copy.
        if (isCodeCopy(*key)) {
            if (m_model->rowCount() > 0)
                copyCode(0);
            return true;
        }
        // Only a bare Down moves into the list, and only while the list is shown; otherwise the
        // field gets the key as usual.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && m_body->currentWidget() == m_list) {
            enterList();
            return true;
        }
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = m_list->currentIndex();
        // Enter copies from the current row, and Ctrl chooses the code over the password. With no
        // current row the key passes on to the list.
        if (isEnter(key->key()) && current.isValid()) {
            if (isCodeCopy(*key))
                copyCode(current.row());
            else
                copyPassword(current.row());
            return true;
        }
    }
    // Tabbing into a list with no current row makes the first row current, so Enter right after
    // Tab copies the top hit.
    if (watched == m_list && event->type() == QEvent::FocusIn && !m_list->currentIndex().isValid() &&
        m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(0));
    return QWidget::eventFilter(watched, event);
}
