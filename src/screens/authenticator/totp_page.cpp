/*
 * Builds the authenticator page as a stacked body that switches between a spinner, an empty state
 * and a scrolling card grid; the grid reads its cards through the TotpGridSource methods, which
 * map positions in m_shown onto m_items. load() reads the store, primes the code cache and then
 * consumes any pending focus request. A focus request clears the search, reveals and highlights
 * the account, scrolls to its card and opens the viewer, which can hand over to the editor. Sheets
 * that changed the store end in load(), and a one-second timer, started and stopped only by
 * updateTick(), refreshes the live codes on the existing cards.
 */
#include "screens/authenticator/totp_page.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "core/totp/totp_store.h"
#include "core/vault/open_edits.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "screens/account/logout_utils.h"
#include "screens/authenticator/totp_card.h"
#include "screens/authenticator/totp_copy.h"
#include "screens/authenticator/totp_editor_sheet.h"
#include "screens/authenticator/totp_focus_request.h"
#include "screens/authenticator/totp_importer.h"
#include "screens/authenticator/totp_view_sheet.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/empty_state.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/list_row.h"
#include "ui/controls/search_field.h"
#include "ui/controls/spinner.h"
#include "ui/controls/text_label.h"
#include "ui/controls/ui_animations.h"
#include "ui/dialogs/bottom_sheet.h"
#include "ui/dialogs/confirm_dialog.h"
#include "ui/layout/breakpoint.h"
#include "ui/navigation/navigator.h"
#include "ui/snack_bar/snack_bar.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Wait after the focused account has been moved to the top before scrolling to it or opening it.
constexpr int kShowDelayMilliseconds = 50;
constexpr int kScrollMilliseconds = 280;
// Share of the viewport's free height left above a focused card: with a 600 px viewport and a 100
// px card, 0.15 × 500 = 75 px stay above it.
constexpr double kScrollAlignment = 0.15;
// Gap, in pixels, between the floating add button and the page's bottom and trailing edges.
constexpr int kAddButtonMargin = 24;

// Same order as the three pages are added to m_body: spinner, empty state, then the scroll area.
enum BodyIndex { Loading, Empty, List };

} // namespace

TotpPage::TotpPage(TabNavigation::Navigate onNavigate,
                   TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, const QString& totpId,
                   QWidget* parent)
    : TabPage(TabNavigation::kAuthenticator, &AppLocalizations::totpAuthenticatorTitle, onNavigate,
              LogoutUtils::actionFor(this), parent),
      m_pushed(!onNavigate), m_breakpoint(new Breakpoint(this)), m_actionBar(new QWidget),
      m_subtitle(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())), m_body(new QStackedWidget),
      m_empty(new EmptyState(AppIcon::Shield, {})), m_emptyTips(new QPushButton), m_search(new QLineEdit),
      m_noResults(new EmptyState(AppIcon::SearchOff, {})), m_grid(new TotpGrid(*this, m_search, m_noResults)),
      m_scroll(new QScrollArea), m_add(new QPushButton), m_timer(new QTimer(this)),
      m_importer(new TotpImporter(
          this, [this] { load(); }, [this] { openEditor(std::nullopt); }))
{
    setObjectName(QStringLiteral("totpPage"));

    // Only a page pushed on its own, with no tab navigation, gets a back button at the start of
    // its title bar, and it pops the navigator.
    if (m_pushed) {
        m_back = new IconButton(AppIcon::Back, {}, QStringLiteral("totpBack"));
        titleBarLayout()->insertWidget(0, m_back);
        Navigator::setCloseButton(m_back);
        connect(m_back, &IconButton::clicked, this, [this] {
            if (Navigator* navigator = Navigator::of(this))
                navigator->pop();
        });
    }
    auto* actions = new QHBoxLayout(m_actionBar);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(4);
    // Each button's tooltip getter is kept in m_actions so retranslate() can set it again; run is
    // null for help, which is wired to the tips sheet instead of the importer.
    const auto addAction = [&](AppIcon icon, const char* name, QString (AppLocalizations::*tip)() const,
                               void (TotpImporter::*run)()) {
        auto* button = new IconButton(icon, {}, QLatin1String(name));
        actions->addWidget(button);
        m_actions.append({button, tip});
        if (run)
            connect(button, &IconButton::clicked, m_importer, run);
        return button;
    };
    addAction(AppIcon::QrScanner, "totpScanAction", &AppLocalizations::totpScanQrTip, &TotpImporter::scanQr);
    addAction(AppIcon::Attachment, "totpFileAction", &AppLocalizations::totpPickQrImageTip,
              &TotpImporter::pickImportFile);
    addAction(AppIcon::Clipboard, "totpPasteAction", &AppLocalizations::totpPasteImportTip, &TotpImporter::pasteImport);
    IconButton* help = addAction(AppIcon::Help, "totpHelpAction", &AppLocalizations::totpToolbarTipsTitle, nullptr);
    connect(help, &IconButton::clicked, this, &TotpPage::showToolbarTips);
    titleBarLayout()->addWidget(m_actionBar);

    m_subtitle->setObjectName(QStringLiteral("totpSubtitle"));
    contentLayout()->addWidget(m_subtitle);

    // Page Loading: a centred spinner shown until the first load() has run.
    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    auto* spinner = new Spinner;
    spinner->setObjectName(QStringLiteral("totpLoadingIndicator"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_body->addWidget(loading);

    // Page Empty: stretches of 1 and 2 leave a third of the spare height above the message and two
    // thirds below it.
    auto* empty = new QWidget;
    auto* emptyLayout = new QVBoxLayout(empty);
    m_empty->setObjectName(QStringLiteral("totpEmptyState"));
    m_emptyTips->setObjectName(QStringLiteral("totpEmptyTips"));
    m_emptyTips->setIcon(AppIcons::icon(AppIcon::Help, AppColors::primary()));
    AppTheme::setButtonVariant(m_emptyTips, ButtonVariant::Text);
    connect(m_emptyTips, &QPushButton::clicked, this, &TotpPage::showToolbarTips);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(m_empty);
    emptyLayout->addWidget(m_emptyTips, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(2);
    m_body->addWidget(empty);

    m_search->setObjectName(QStringLiteral("totpSearch"));
    SearchField::decorate(m_search, &AppLocalizations::totpSearchHint);
    SearchField::paintGround(m_search, AppColors::pageBackground());
    m_noResults->setObjectName(QStringLiteral("totpNoResults"));
    // The clear button shows only while there is text, and a change that ends on the query already
    // shown does not rebuild the grid.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_search->setClearButtonEnabled(!text.isEmpty());
        if (text == m_lastQuery)
            return;
        m_lastQuery = text;
        showItems();
    });
    m_scroll->setObjectName(QStringLiteral("totpScroll"));
    AccessibleControl::markRegion(m_scroll, &AppLocalizations::totpAuthenticatorTitle);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(m_grid);
    // The id is looked up again in m_items, so a card whose account has gone since the last load
    // opens nothing.
    connect(m_grid, &TotpGrid::openRequested, this, [this](const QString& id) {
        const auto item = std::find_if(m_items.cbegin(), m_items.cend(),
                                       [&id](const TotpItem& candidate) { return candidate.id == id; });
        if (item != m_items.cend())
            openViewer(*item);
    });
    connect(m_grid, &TotpGrid::revealToggled, this, &TotpPage::toggleReveal);
    connect(m_grid, &TotpGrid::copyRequested, this, &TotpPage::copyCode);
    connect(m_grid, &TotpGrid::deleteRequested, this, &TotpPage::deleteItem);
    // Placing cards can move a revealed card into or out of view, which decides whether the tick
    // runs.
    connect(m_grid, &TotpGrid::cardsPlaced, this, &TotpPage::updateTick);
    m_body->addWidget(m_scroll);
    contentLayout()->addWidget(m_body, 1);

    // Parented last, so that Tab reaches the floating button after the list.
    m_add->setParent(this);
    m_add->setObjectName(QStringLiteral("totpAddButton"));
    m_add->setIcon(AppIcons::icon(AppIcon::Add, AppColors::onPrimary()));
    m_add->setMinimumHeight(48);
    AppTheme::setButtonVariant(m_add, ButtonVariant::Filled);
    connect(m_add, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });

    connect(m_breakpoint, &Breakpoint::wideChanged, this, &TotpPage::updateLayoutMode);
    // Subtitle visibility and every text are set before the first show; retranslate() also places
    // the add button.
    updateLayoutMode();
    retranslate();

    // A focus request already waiting wins over the id passed in; later requests arrive through
    // the connection below.
    m_pendingId = totpId;
    if (std::optional<QString> requested = TotpFocusRequest::take())
        m_pendingId = *requested;
    connect(&TotpFocusRequest::instance(), &TotpFocusRequest::requested, this, &TotpPage::takeFocusRequest);
    // load() runs here and on every selection of the tab, so the list reflects the store each time
    // the tab comes back.
    load();
    m_timer->setObjectName(QStringLiteral("totpCodeTick"));
    // Configured but not started: updateTick() starts it only while a revealed code is on screen.
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TotpPage::refreshCodes);
    registerForTabSelection(registerTabSelectedCallback);
    connect(this, &TabPage::tabSelected, this, &TotpPage::load);
}

TotpPage::TotpPage(const QString& totpId) : TotpPage({}, {}, totpId) {}

// Order matters: m_loading and m_items must be current before consumePendingFocus(), which returns
// while loading and drops ids it cannot find.
void TotpPage::load()
{
    m_items = TotpStore::loadAll();
    m_loading = false;
    m_now = Platform::clock().now().toSecsSinceEpoch();
    m_codes.setItems(m_items, m_now);
    showItems();
    consumePendingFocus();
}

// Cards already in the grid get their new code in place; none are rebuilt.
void TotpPage::refreshCodes()
{
    m_now = Platform::clock().now().toSecsSinceEpoch();
    m_codes.advanceTo(m_now);
    for (TotpCard* card : m_grid->cards())
        card->setLiveCode(liveCode(card->item().id));
}

// Every card is bound against m_now from the last tick or load, so cards bound between ticks show
// the same second as their neighbours.
std::optional<TotpLiveCode> TotpPage::liveCode(const QString& id) const
{
    return m_codes.liveCode(id, m_now);
}

QList<TotpCard*> TotpPage::shownCards() const
{
    return m_grid->cards();
}

QString TotpPage::cardKey(qsizetype index) const
{
    return shownItem(index).id;
}

// The shape depends on whether the code is revealed, so a reveal toggle changes the card's shape
// and needs a relayout.
int TotpPage::cardShape(qsizetype index) const
{
    const TotpItem& item = shownItem(index);
    return TotpCard::shapeOf(item, m_revealed.contains(item.id));
}

void TotpPage::bindCard(TotpCard* card, qsizetype index)
{
    const TotpItem& item = shownItem(index);
    card->setItem(item);
    card->setRevealed(m_revealed.contains(item.id));
    card->setHighlighted(item.id == m_highlightedId);
    card->setLiveCode(liveCode(item.id));
}

// An empty query keeps every account; otherwise a field matches when its lowercased text contains
// the trimmed, lowercased query, and an absent field never matches.
QList<qsizetype> TotpPage::filteredItems() const
{
    const QString query = m_search->text().trimmed().toLower();
    QList<qsizetype> shown;
    shown.reserve(m_items.size());
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        const TotpItem& item = m_items[index];
        const auto matches = [&query](const std::optional<QString>& text) {
            return text && text->toLower().contains(query);
        };
        if (query.isEmpty() || matches(item.issuer) || matches(item.label) || matches(item.displayName()) ||
            matches(item.linkedCategory) || matches(item.linkedTitle))
            shown.append(index);
    }
    // The highlighted account wins over a pending one, and it is moved to the front: shown
    // positions [2, 5, 7] with the focused account at 7 become [7, 2, 5].
    const QString focusId = m_highlightedId.isEmpty() ? m_pendingId : m_highlightedId;
    if (!focusId.isEmpty() && shown.size() >= 2) {
        for (qsizetype position = 1; position < shown.size(); ++position) {
            if (m_items[shown[position]].id == focusId) {
                shown.move(position, 0);
                break;
            }
        }
    }
    return shown;
}

void TotpPage::showItems()
{
    // Empty is chosen only when no account is stored; a search that matches nothing stays on List.
    m_body->setCurrentIndex(m_loading ? Loading : m_items.isEmpty() ? Empty : List);
    m_shown = filteredItems();
    m_grid->reload();
}

// Requests made after construction take the same path as the one read in the constructor.
void TotpPage::takeFocusRequest()
{
    if (std::optional<QString> requested = TotpFocusRequest::take()) {
        m_pendingId = *requested;
        consumePendingFocus();
    }
}

void TotpPage::consumePendingFocus()
{
    // A request met while loading or while another focus run is open stays in m_pendingId for a
    // later load() or request.
    if (m_pendingId.isEmpty() || m_focusBusy || m_loading)
        return;
    // The pending id is cleared before the check, so an id with no stored account is simply
    // dropped.
    const QString id = std::exchange(m_pendingId, QString());
    const auto known =
        std::any_of(m_items.cbegin(), m_items.cend(), [&id](const TotpItem& item) { return item.id == id; });
    if (!known)
        return;
    // Held until finish runs, after the viewer and any editor it led to have closed.
    m_focusBusy = true;
    // Clearing the search makes sure the card is among the shown ones; the textChanged it causes
    // also reloads the grid.
    if (!m_search->text().isEmpty())
        m_search->clear();
    m_highlightedId = id;
    // The account's code stays revealed after the focus run ends.
    m_revealed.insert(id);
    showItems();
    QTimer::singleShot(kShowDelayMilliseconds, this, [this, id] {
        // Dropping the highlight sends the card back to its place in list order.
        const auto finish = [this] {
            m_highlightedId.clear();
            showItems();
            m_focusBusy = false;
        };
        const auto open = [this, id, finish] {
            const auto item = std::find_if(m_items.cbegin(), m_items.cend(),
                                           [&id](const TotpItem& candidate) { return candidate.id == id; });
            // The account may have been removed during the delay.
            if (item == m_items.cend()) {
                finish();
                return;
            }
            // The request came from elsewhere (a vault entry, another tab): the account's card
            // stands for what opened the viewer, and the keyboard is there once it closes.
            for (TotpCard* card : m_grid->cards()) {
                if (card->item().id == id)
                    card->setFocus(Qt::OtherFocusReason);
            }
            // finish is passed on, so the highlight and busy flag last until the viewer, or the
            // editor it hands over to, has closed.
            openViewer(*item, finish);
        };
        // With the list not on screen there is nothing to scroll, and the viewer opens at once.
        if (m_scroll->isVisible())
            scrollToCard(id, open);
        else
            open();
    });
}

void TotpPage::scrollToCard(const QString& id, std::function<void()> done)
{
    const auto shown = std::find_if(m_shown.cbegin(), m_shown.cend(),
                                    [this, &id](qsizetype index) { return m_items[index].id == id; });
    // A card that is not among the shown ones is not scrolled to, but done still runs.
    if (shown == m_shown.cend()) {
        done();
        return;
    }
    const QRect card = m_grid->cardRect(shown - m_shown.cbegin());
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int viewport = m_scroll->viewport()->height();
    // Example: card at y 900, 100 px high, viewport 600 px: 900 − 0.15 × 500 = 825, then clamped
    // to the scroll bar's range.
    const int target =
        qBound(bar->minimum(), int(card.y() - kScrollAlignment * (viewport - card.height())), bar->maximum());
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(kScrollMilliseconds);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, bar,
            [bar](const QVariant& value) { bar->setValue(value.toInt()); });
    // The animation deletes itself once it has finished, then the caller's continuation runs.
    connect(animation, &QVariantAnimation::finished, this, [animation, done] {
        animation->deleteLater();
        done();
    });
    UiAnimations::start(animation);
}

void TotpPage::openViewer(const TotpItem& item, std::function<void()> done)
{
    auto* sheet = new BottomSheet(this, LocalizationsHolder::of(this).totpViewAccount());
    sheet->setObjectName(QStringLiteral("totpViewBottomSheet"));
    auto* viewer = new TotpViewSheet(item, this);
    sheet->setContent(viewer);
    // Shared by both lambdas so the closed handler can tell an edit request from a plain close;
    // the request sets it before dismissing.
    auto edit = std::make_shared<bool>(false);
    connect(viewer, &TotpViewSheet::editRequested, sheet, [sheet, edit] {
        *edit = true;
        sheet->dismiss();
    });
    connect(sheet, &BottomSheet::closed, this, [this, item, edit, done] {
        // An edit goes on to the editor with done, so the caller's continuation waits for the
        // editor to close as well.
        if (*edit) {
            openEditor(item, done);
            return;
        }
        // Without an edit request the accounts are read again, then done runs if one was given.
        load();
        if (done)
            done();
    });
    sheet->open();
}

void TotpPage::openEditor(const std::optional<TotpItem>& item, std::function<void()> done)
{
    // An item given means an edit and titles the sheet for editing; none means a new account.
    showEditor(new TotpEditorSheet(item, this), item.has_value(), std::move(done));
}

void TotpPage::reopenKeptEditor()
{
    // Only a page on screen brings the kept editor back; showEvent tries again when it appears.
    if (!isVisible())
        return;
    if (const std::optional<TotpEditorKept> kept = TotpEditorKept::take()) {
        // The kept state decides edit or add by whether it was opened on an account, and once its
        // sheet closes the kept entry is forgotten.
        showEditor(new TotpEditorSheet(*kept, this), kept->opened.has_value(),
                   [storedAs = kept->storedAs] { TotpEditorKept::forget(storedAs); });
    }
}

void TotpPage::showEditor(TotpEditorSheet* editor, bool edit, std::function<void()> done)
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    auto* sheet = new BottomSheet(this, edit ? texts.totpEditAccount() : texts.totpAddAccount());
    sheet->setObjectName(QStringLiteral("totpEditorBottomSheet"));
    sheet->setContent(editor);
    // A click beside the sheet, on the sidebar as anywhere, would throw away what was typed: only
    // Escape and the close button let it go.
    sheet->setKeptOnClickOutside([editor] { return editor->holdsChanges(); });
    // Set by storeChanged before dismissing, so closed reloads the list only when the store was
    // written.
    auto changed = std::make_shared<bool>(false);
    connect(editor, &TotpEditorSheet::storeChanged, sheet, [sheet, changed] {
        *changed = true;
        sheet->dismiss();
    });
    // A QPointer, because the editor may already be gone when the sheet reports it has closed.
    connect(sheet, &BottomSheet::closed, this, [this, editor = QPointer<TotpEditorSheet>(editor), changed, done] {
        // The sheet plays its way out after a save or a close: a lock meanwhile keeps nothing of it
        // to bring back.
        if (editor)
            disconnect(&OpenEdits::instance(), nullptr, editor, nullptr);
        if (*changed)
            load();
        if (done)
            done();
    });
    sheet->open();
}

void TotpPage::toggleReveal(const QString& id)
{
    // remove() returns false for an id not present, which is then inserted: one call toggles.
    if (!m_revealed.remove(id))
        m_revealed.insert(id);
    if (TotpCard* card = m_grid->card(id))
        card->setRevealed(m_revealed.contains(id));
    // The card's shape changed with its reveal state, and whether a revealed code is in view may
    // have changed too.
    m_grid->relayout();
    updateTick();
}

void TotpPage::copyCode(const QString& id)
{
    // The code of this very second, also when the tick that starts its period is still to come.
    refreshCodes();
    // With no live code the default TotpLiveCode gives an empty code; an empty or unavailable code
    // copies nothing.
    const QString code = liveCode(id).value_or(TotpLiveCode{}).code;
    if (code.isEmpty() || code == TotpCodePass::kUnavailableCode)
        return;
    copyTotpText(this, code, LocalizationsHolder::of(this).totpCodeCopied());
}

void TotpPage::deleteItem(const QString& id)
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    auto* dialog = new ConfirmDialog(this, texts.commonDelete(), texts.totpDeleteConfirm(), texts.commonCancel(),
                                     texts.commonDelete(), ConfirmDialog::Style::Destructive);
    dialog->setObjectName(QStringLiteral("totpDeleteDialog"));
    connect(dialog, &ConfirmDialog::confirmed, this, [this, id] {
        try {
            TotpStore::remove(id);
        } catch (const std::exception&) {
            // A refused write, or an accounts document this version cannot read, which stays as it is:
            // either way the account is still stored, and the list must not look otherwise.
            SnackBar::show(this, LocalizationsHolder::of(this).vaultSaveFailed(), SnackBarKind::Error);
        }
        // Runs after a success and after a failure alike, so the list always matches the store.
        load();
    });
    dialog->open();
}

void TotpPage::showToolbarTips()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    auto* sheet = new BottomSheet(this, texts.totpToolbarTipsTitle());
    sheet->setObjectName(QStringLiteral("totpToolbarTips"));
    auto* tips = new QWidget;
    auto* layout = new QVBoxLayout(tips);
    layout->setContentsMargins(0, 0, 0, 0);
    // The same three import actions as the toolbar, each named and explained.
    const struct
    {
        AppIcon icon;
        QString name;
        QString explanation;
    } rows[] = {{AppIcon::QrScanner, texts.totpScanQr(), texts.totpScanQrTip()},
                {AppIcon::Attachment, texts.totpPickQrImage(), texts.totpPickQrImageTip()},
                {AppIcon::Clipboard, texts.totpPasteImport(), texts.totpPasteImportTip()}};
    for (const auto& row : rows) {
        auto* tip = new ListRow(row.name, row.explanation);
        tip->setLeadingIcon(row.icon, AppColors::primary());
        layout->addWidget(tip);
    }
    sheet->setContent(tips);
    sheet->open();
}

void TotpPage::updateLayoutMode()
{
    // The subtitle shows only on a wide layout and only for the tab page.
    m_subtitle->setVisible(!m_pushed && m_breakpoint->isWide());
}

// The add button sits in no layout and is placed by hand at the bottom trailing corner, at least
// 48 px high.
void TotpPage::placeAddButton()
{
    const QSize size = m_add->sizeHint().expandedTo(QSize(0, 48));
    const QRect area(width() - size.width() - kAddButtonMargin, height() - size.height() - kAddButtonMargin,
                     size.width(), size.height());
    // Example: on an 800×600 page with a 160×48 button, the area starts at x 616, y 528; right to
    // left, visualRect mirrors x to 24.
    m_add->setGeometry(QStyle::visualRect(layoutDirection(), rect(), area));
    // Kept above the scroll area, which would otherwise cover it.
    m_add->raise();
}

void TotpPage::changeEvent(QEvent* event)
{
    // A new language changes the button's text and so its size; retranslate() places it again.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::LayoutDirectionChange)
        placeAddButton();
    TabPage::changeEvent(event);
}

void TotpPage::resizeEvent(QResizeEvent* event)
{
    TabPage::resizeEvent(event);
    placeAddButton();
}

// The tick moves what a revealed code shows; dots and names stay as they are. It runs only while such
// a code is on screen: Qt hides the page with its tab, under a page pushed above it and with its
// window, and tells it when the window is minimized (which leaves the page "visible"). A card outside
// the scroll area's view shows nothing. Back on screen the codes are brought up to date before the
// first frame shows them.
void TotpPage::updateTick()
{
    const QList<TotpCard*> cards = m_grid->cards();
    const bool codeShown =
        isVisible() && !window()->isMinimized() && std::any_of(cards.cbegin(), cards.cend(), [](const TotpCard* card) {
            return card->isRevealed() && !card->visibleRegion().isEmpty();
        });
    // Only a change of state acts; starting refreshes the codes first, so the first shown second
    // is current.
    if (codeShown == m_timer->isActive())
        return;
    if (codeShown) {
        refreshCodes();
        m_timer->start();
    } else {
        m_timer->stop();
    }
}

void TotpPage::showEvent(QShowEvent* event)
{
    TabPage::showEvent(event);
    updateTick();
    // Once the page is on screen, which the sheet covers part of.
    if (TotpEditorKept::isWaiting())
        QTimer::singleShot(0, this, &TotpPage::reopenKeptEditor);
}

void TotpPage::hideEvent(QHideEvent* event)
{
    TabPage::hideEvent(event);
    // A hidden page shows no code, so the tick stops.
    updateTick();
}

void TotpPage::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    if (m_back)
        m_back->setToolTipText(texts.commonBack());
    for (const auto& [button, tip] : m_actions)
        button->setToolTipText((texts.*tip)());
    m_subtitle->setText(texts.totpAuthenticatorSubtitle());
    m_empty->setTitle(texts.totpEmptyTitle());
    m_empty->setSubtitle(texts.totpEmptySubtitle());
    m_emptyTips->setText(texts.totpToolbarTipsTitle());
    m_search->setPlaceholderText(texts.totpSearchHint());
    m_noResults->setTitle(texts.searchNoResultsTitle());
    m_noResults->setSubtitle(texts.searchNoResultsSubtitle());
    m_add->setText(texts.totpAddAccount());
    // The new text changes the button's size hint, so its place is worked out again.
    placeAddButton();
}
