/*
 * Runs the sync tab: receiving advertises over the local network and shows the receive service's
 * pairing payload as a QR code, while scanning reads another device's code, asks for its passcode
 * and sends through a Bluetooth or local network service chosen by the code. The handlers change
 * m_receiving, m_syncing and m_method and then call updateView, which decides which view, hints
 * and status page show and which buttons are enabled. Each run ends in a success dialog, whose OK
 * goes to the vault tab, or an error dialog. A sync still running when the page is destroyed is
 * reported by the next page through a flag kept outside any page.
 */
#include "screens/sync/sync_data_page.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "core/lock/lock_service.h"
#include "core/sync/bluetooth_sync_service.h"
#include "core/sync/local_network_sync_service.h"
#include "core/text/bidi_text.h"
#include "platform/platform.h"
#include "platform/qr_codes.h"
#include "screens/sync/sync_passcode_dialog.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/card.h"
#include "ui/controls/spinner.h"
#include "ui/controls/text_label.h"
#include "ui/dialogs/message_dialog.h"
#include "ui/layout/breakpoint.h"
#include "ui/layout/centred_column.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/widget_styles.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <utility>

namespace {

// Heights of the status area in the wide and the narrow layout, picked by updateView from the
// breakpoint.
constexpr int kWideStatusHeight = 200;
constexpr int kNarrowStatusHeight = 150;
constexpr int kSyncSideShare = 1;

// Renders the icon at size by size pixels into a still pixmap, centred in its label.
QLabel* centredIconLabel(AppIcon icon, const QColor& color, int size)
{
    auto* label = new QLabel;
    label->setPixmap(AppIcons::icon(icon, color).pixmap(size, size));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

TextLabel* centredText(TextRole role, const QColor& color)
{
    auto* label = new TextLabel(role, color);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Whether a sync ended with its page: the lock takes the tab frame and every page in it, the
// sync's remaining requests with them, so the page made at the unlock says it did not finish.
bool& syncCutShort()
{
    // A function-local static, so it outlives the page that sets it and is read by the page built
    // after.
    static bool cutShort = false;
    return cutShort;
}

} // namespace

// The receive service is owned by the page for its whole life, while the send service is made per
// run in syncWithPairing. The children are created here and arranged below; their texts come from
// retranslate at the end.
SyncDataPage::SyncDataPage(TabNavigation::Navigate onNavigate,
                           TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback,
                           std::unique_ptr<LocalNetworkSyncService> receiveService, QWidget* parent)
    : TabPage(TabNavigation::kSyncData, &AppLocalizations::syncDataTitle, onNavigate, {}, parent),
      m_onNavigate(std::move(onNavigate)), m_receiveService(std::move(receiveService)),
      m_breakpoint(new Breakpoint(this)), m_subtitle(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())),
      m_methodCard(new Card), m_localNetworkTile(new QPushButton), m_exchangeCard(new Card), m_idleView(new QWidget),
      m_pairingView(new QWidget), m_qrCode(new QLabel), m_qrError(new QWidget),
      m_qrErrorText(centredText(TextRole::Body, AppColors::error())),
      m_pairingHint(centredText(TextRole::Body, AppColors::onSurfaceVariant())),
      m_clickOneButton(centredText(TextRole::BodyStrong, AppColors::onSurface())),
      m_scanHint(centredText(TextRole::Body, AppColors::onSurfaceVariant())),
      m_scannerHint(centredText(TextRole::Body, AppColors::onSurfaceVariant())),
      m_receiverHint(centredText(TextRole::Body, AppColors::onSurfaceVariant())),
      m_buttons(new QBoxLayout(QBoxLayout::LeftToRight)), m_receiveToggle(new QPushButton),
      m_scanButton(new QPushButton), m_status(new QStackedWidget),
      m_syncingText(centredText(TextRole::Body, AppColors::onSurface())),
      m_statusHint(centredText(TextRole::Body, AppColors::onSurfaceVariant()))
{
    setObjectName(QStringLiteral("syncDataPage"));
    // Being selected asks nothing of this tab; the registration only keeps the frame's contract.
    registerForTabSelection(registerTabSelectedCallback);

    m_methodCard->setObjectName(QStringLiteral("syncMethodCard"));
    m_localNetworkTile->setObjectName(QStringLiteral("syncMethodLocalNetworkTile"));
    m_localNetworkTile->setIcon(AppIcons::icon(AppIcon::Wifi, AppColors::primary()));
    // The tile is checkable and checked from the start, local network being the only method.
    m_localNetworkTile->setCheckable(true);
    m_localNetworkTile->setChecked(true);
    AppTheme::setButtonVariant(m_localNetworkTile, ButtonVariant::Tonal);
    m_methodCard->contentLayout()->addWidget(m_localNetworkTile);

    // The pairing view places the QR label and an error panel of the same kQrSize square in one
    // spot; updateQrCode shows one of the two, so the card keeps its size whichever shows.
    auto* qrLayout = new QVBoxLayout(m_pairingView);
    qrLayout->setContentsMargins(0, 0, 0, 0);
    m_qrCode->setObjectName(QStringLiteral("syncPairingQrCode"));
    m_qrCode->setFixedSize(kQrSize, kQrSize);
    m_qrCode->setAlignment(Qt::AlignCenter);
    WidgetStyles::setQrBackground(m_qrCode);
    qrLayout->addWidget(m_qrCode, 0, Qt::AlignHCenter);
    m_qrError->setObjectName(QStringLiteral("syncPairingQrError"));
    m_qrError->setFixedSize(kQrSize, kQrSize);
    auto* errorLayout = new QVBoxLayout(m_qrError);
    errorLayout->addStretch();
    errorLayout->addWidget(centredIconLabel(AppIcon::ErrorOutline, AppColors::error(), 48));
    m_qrErrorText->setObjectName(QStringLiteral("syncPairingQrErrorText"));
    errorLayout->addWidget(m_qrErrorText);
    errorLayout->addStretch();
    qrLayout->addWidget(m_qrError, 0, Qt::AlignHCenter);
    m_pairingHint->setObjectName(QStringLiteral("syncPairingHint"));
    qrLayout->addWidget(m_pairingHint);

    // The idle view holds the scanner icon, the prompt and the three hints; updateView picks which
    // hints show.
    auto* idleLayout = new QVBoxLayout(m_idleView);
    idleLayout->setContentsMargins(0, 0, 0, 0);
    idleLayout->addWidget(centredIconLabel(AppIcon::QrScanner, AppColors::primary(), 80));
    idleLayout->addWidget(m_clickOneButton);
    m_scanHint->setObjectName(QStringLiteral("syncStartingHint"));
    m_scannerHint->setObjectName(QStringLiteral("syncScannerHint"));
    m_receiverHint->setObjectName(QStringLiteral("syncReceiverHint"));
    idleLayout->addWidget(m_scanHint);
    idleLayout->addWidget(m_scannerHint);
    idleLayout->addWidget(m_receiverHint);

    m_idleView->setObjectName(QStringLiteral("syncIdleView"));
    m_pairingView->setObjectName(QStringLiteral("syncPairingView"));
    m_exchangeCard->setObjectName(QStringLiteral("syncExchangeCard"));
    // Both views sit in the exchange card, one visible at a time through updateView.
    m_exchangeCard->contentLayout()->addWidget(m_idleView);
    m_exchangeCard->contentLayout()->addWidget(m_pairingView);

    m_receiveToggle->setObjectName(QStringLiteral("syncReceiveToggle"));
    m_scanButton->setObjectName(QStringLiteral("syncScanButton"));
    m_scanButton->setIcon(AppIcons::icon(AppIcon::QrScanner, AppColors::onPrimary()));
    AppTheme::setButtonVariant(m_scanButton, ButtonVariant::Filled);
    // Stretches on both sides centre the two buttons; updateView turns the row into a column when
    // the page is narrow.
    m_buttons->setSpacing(12);
    m_buttons->addStretch();
    m_buttons->addWidget(m_receiveToggle);
    m_buttons->addWidget(m_scanButton);
    m_buttons->addStretch();
    m_exchangeCard->contentLayout()->addLayout(m_buttons);

    auto* syncingPage = new QWidget;
    auto* syncingLayout = new QVBoxLayout(syncingPage);
    syncingLayout->addStretch();
    auto* spinner = new Spinner;
    spinner->setObjectName(QStringLiteral("syncProgressIndicator"));
    syncingLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    m_syncingText->setObjectName(QStringLiteral("syncSyncingText"));
    syncingLayout->addWidget(m_syncingText);
    syncingLayout->addStretch();
    m_statusHint->setObjectName(QStringLiteral("syncStatusHint"));
    m_status->setObjectName(QStringLiteral("syncStatusArea"));
    // The order fixes the indices updateView uses: 0 is the hint, 1 the spinner page.
    m_status->addWidget(m_statusHint);
    m_status->addWidget(syncingPage);

    auto* body = new QWidget;
    body->setMaximumWidth(kBodyMaxWidth);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(16);
    bodyLayout->addWidget(m_methodCard);
    bodyLayout->addWidget(m_exchangeCard);
    bodyLayout->addWidget(m_status);
    // The cards keep the height of their content; what the page has more goes below them.
    for (QWidget* card : {static_cast<QWidget*>(m_methodCard), static_cast<QWidget*>(m_exchangeCard)})
        card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(16);
    m_subtitle->setObjectName(QStringLiteral("syncDataSubtitle"));
    m_subtitle->setWordWrap(false);
    columnLayout->addWidget(m_subtitle);
    // The body takes the width there is up to its maximum, centred in what is left.
    columnLayout->addWidget(new CentredColumn(body, kSyncSideShare));
    // The trailing stretch keeps the column at the top of a tall page.
    columnLayout->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("syncDataScroll"));
    AccessibleControl::markRegion(scroll, &AppLocalizations::navSyncData);
    // A resizable widget lets the column take the scroll area's width, so the centred body can
    // grow up to its maximum.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(column);
    contentLayout()->addWidget(scroll);

    connect(m_localNetworkTile, &QPushButton::clicked, this, &SyncDataPage::selectLocalNetwork);
    connect(m_receiveToggle, &QPushButton::clicked, this, &SyncDataPage::toggleAdvertising);
    connect(m_scanButton, &QPushButton::clicked, this, &SyncDataPage::openScanner);
    connect(m_breakpoint, &Breakpoint::wideChanged, this, &SyncDataPage::updateView);
    // When the receive service reports its token burnt, an error dialog says too many wrong
    // passcodes were typed.
    connect(m_receiveService.get(), &LocalNetworkSyncService::tokenBurnt, this, [this] {
        const AppLocalizations& texts = LocalizationsHolder::of(this);
        showError(texts.syncErrorTitle(), texts.syncTooManyWrongPasscodes());
    });

    // retranslate ends in updateView, so the first state is drawn here as well.
    retranslate();
    // Once the page stands in its window, where the dialog shows over whichever tab is open.
    QTimer::singleShot(0, this, [this] {
        // std::exchange reads and clears the flag in one step, so only the first page made after
        // the loss reports it.
        if (!std::exchange(syncCutShort(), false))
            return;
        const AppLocalizations& texts = LocalizationsHolder::of(this);
        showError(texts.syncErrorTitle(), texts.syncCutShortByLock());
    });
}

// A sync still under way is marked cut short for the next page; the receive service stops scanning
// and advertising before it is destroyed with the page's members.
SyncDataPage::~SyncDataPage()
{
    if (m_syncing)
        syncCutShort() = true;
    m_receiveService->stopScanning();
    m_receiveService->stopAdvertising();
}

// Without a scanner the scan button stays disabled and openScanner returns at once; setting one
// redraws the view to enable it.
void SyncDataPage::setPairingScanner(PairingScanner scanner)
{
    m_scanner = std::move(scanner);
    updateView();
}

// Choosing the method again ends any receiving and goes back to the idle view; during a sync only
// the tick is restored.
void SyncDataPage::selectLocalNetwork()
{
    // The only method offered stays chosen; the tile is never un-ticked.
    m_localNetworkTile->setChecked(true);
    if (m_syncing)
        return;
    m_receiveService->stopScanning();
    m_receiveService->stopAdvertising();
    m_method = SyncMethod::localNetwork;
    m_receiving = false;
    updateView();
}

// Receiving is refused while a sync runs, where the service is not supported, or when no lock
// password is set; the last two refusals show an error dialog.
void SyncDataPage::toggleAdvertising()
{
    if (m_syncing)
        return;
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    if (!m_receiveService->isSupported()) {
        showError(texts.syncErrorTitle(), texts.syncMethodNotSupported());
        return;
    }
    if (!LockService::hasPassword()) {
        showError(texts.syncErrorTitle(), texts.syncNoLockSetup());
        return;
    }
    m_receiving = !m_receiving;
    // The new state is drawn before advertising starts, and once more after it answers.
    updateView();
    if (!m_receiving) {
        m_receiveService->stopAdvertising();
        updateView();
        return;
    }
    const QPointer<SyncDataPage> page(this);
    // The reply holds a QPointer, so a result arriving after the page went is dropped; a returned
    // error text turns receiving back off and is shown isolated from the surrounding direction.
    const std::optional<QString> error = m_receiveService->startAdvertising([page](const SyncResult& result) {
        if (page)
            page->received(result);
    });
    if (error) {
        m_receiving = false;
        showError(texts.syncErrorTitle(), BidiText::isolated(*error));
    }
    updateView();
}

// Advertising stops at once, while the view change and the success dialog wait for the next event
// loop turn, after the service's call has returned; the result is copied into the deferred call.
void SyncDataPage::received(const SyncResult& result)
{
    // Receive mode ends after the first sync received.
    m_receiveService->stopAdvertising();
    QTimer::singleShot(0, this, [this, result] {
        m_receiving = false;
        updateView();
        showSuccess(result);
    });
}

// Nothing happens during a sync or without a scanner; an empty payload from the scanner ends the
// flow with no message.
void SyncDataPage::openScanner()
{
    if (m_syncing || !m_scanner)
        return;
    m_scanner(this,
              AsyncReply<std::optional<SyncPairingPayload>>(this, [this](std::optional<SyncPairingPayload> payload) {
                  if (!payload)
                      return;
                  // A code this device cannot sync with is refused before the passcode is typed for it.
                  if (!payload->isBluetooth() && !payload->hasUsableAddress()) {
                      const AppLocalizations& texts = LocalizationsHolder::of(this);
                      return showError(texts.syncErrorTitle(), texts.syncInvalidPairingPayload());
                  }
                  // The payload is copied into the dialog's callback, which hands the typed
                  // passcode on as a SecretBuffer.
                  auto* dialog = new SyncPasscodeDialog(this, [this, payload = *payload](SecretBuffer passcode) {
                      syncWithPairing(payload, std::move(passcode));
                  });
                  dialog->open();
              }));
}

// The syncing flag is set and drawn before the service starts, which disables both buttons and
// shows the spinner. A Bluetooth payload gets a BluetoothSyncService, any other a
// LocalNetworkSyncService, kept in m_sendService for the run.
void SyncDataPage::syncWithPairing(const SyncPairingPayload& payload, SecretBuffer passcode)
{
    m_syncing = true;
    updateView();
    if (payload.isBluetooth())
        m_sendService = std::make_unique<BluetoothSyncService>();
    else
        m_sendService = std::make_unique<LocalNetworkSyncService>();
    m_sendService->syncWithPairing(payload, std::move(passcode),
                                   AsyncReply<SyncResult>(this, [this](SyncResult result) {
                                       // The run's service goes once its answer has been handed over.
                                       QTimer::singleShot(0, this, [this] { m_sendService.reset(); });
                                       // Clearing the flag before the dialog opens re-enables the
                                       // buttons and brings back the hint beneath it.
                                       m_syncing = false;
                                       updateView();
                                       showResult(result);
                                   }));
}

// Success shows the stats; the three known failures map to their own localized texts, and the rest
// fall to the service's message or the unknown-error text.
void SyncDataPage::showResult(const SyncResult& result)
{
    if (result.success) {
        showSuccess(result);
        return;
    }
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    switch (result.reason) {
    case SyncResult::Failure::InvalidPayload:
        return showError(texts.syncErrorTitle(), texts.syncInvalidPairingPayload());
    case SyncResult::Failure::InvalidPasscode:
        return showError(texts.syncErrorTitle(), texts.syncInvalidPasscode());
    case SyncResult::Failure::NoLockPasscode:
        return showError(texts.syncErrorTitle(), texts.syncNoLockSetup());
    case SyncResult::Failure::None:
    case SyncResult::Failure::Other:
        // The run's own texts are English: set apart, they keep their order in a right-to-left dialog.
        return showError(texts.syncErrorTitle(),
                         result.message ? BidiText::isolated(*result.message) : texts.syncUnknownError());
    }
}

// The message counts categories and entries and gives the payload size in kilobytes. The dialog
// cannot be dismissed, so only OK closes it, and OK goes to the vault tab when a navigate callback
// was given.
void SyncDataPage::showSuccess(const SyncResult& result)
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    auto* dialog = new MessageDialog(
        this, texts.syncSuccessTitle(),
        texts.syncSuccessStats(result.categories, result.entries, result.payloadKilobytes()), texts.commonOK());
    dialog->setObjectName(QStringLiteral("syncSuccessDialog"));
    dialog->setDismissible(false);
    connect(dialog, &DialogCard::accepted, this, [this] {
        if (m_onNavigate)
            m_onNavigate(TabNavigation::kVault);
    });
    dialog->open();
}

// Unlike the success dialog, a click on the scrim closes it.
void SyncDataPage::showError(const QString& title, const QString& message)
{
    auto* dialog = new MessageDialog(this, title, message, LocalizationsHolder::of(this).commonOK());
    dialog->setObjectName(QStringLiteral("syncErrorDialog"));
    dialog->setScrimDismisses(true);
    dialog->open();
}

// The pairing view shows only while receiving and the service has a payload; until then, as
// between the toggle and startAdvertising, the idle view stays. Example: wide and receiving with a
// payload gives the QR code, the buttons side by side and a 200 pixel status area; narrow gives
// stacked buttons and 150 pixels.
void SyncDataPage::updateView()
{
    const bool wide = m_breakpoint->isWide();
    const bool showsCode = m_receiving && m_receiveService->currentPayload();
    m_idleView->setVisible(!showsCode);
    m_pairingView->setVisible(showsCode);
    if (showsCode)
        updateQrCode();
    // While receiving only the scan hint shows; otherwise the scanner and receiver hints do.
    m_scanHint->setVisible(m_receiving);
    m_scannerHint->setVisible(!m_receiving);
    m_receiverHint->setVisible(!m_receiving);

    const AppLocalizations& texts = LocalizationsHolder::of(this);
    m_receiveToggle->setText(m_receiving ? texts.syncStopReceive() : texts.syncReadyToReceive());
    m_receiveToggle->setIcon(AppIcons::icon(m_receiving ? AppIcon::Stop : AppIcon::RadioButton, AppColors::primary()));
    m_receiveToggle->setEnabled(!m_syncing);
    m_scanButton->setEnabled(!m_syncing && m_scanner);
    m_buttons->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);

    m_status->setCurrentIndex(m_syncing ? 1 : 0);
    m_status->setFixedHeight(wide ? kWideStatusHeight : kNarrowStatusHeight);
}

// Called only from updateView when a payload exists. A render that throws, or that returns a null
// image, shows the error panel with the exception's text or the fixed QR error text.
void SyncDataPage::updateQrCode()
{
    QString error;
    QImage image;
    try {
        image = Platform::qrCodes().render(m_receiveService->currentPayload()->toJsonString(), kQrSize);
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
    }
    const bool drawn = !image.isNull();
    m_qrCode->setVisible(drawn);
    m_qrError->setVisible(!drawn);
    if (drawn)
        m_qrCode->setPixmap(QPixmap::fromImage(image));
    else
        m_qrErrorText->setText(error.isEmpty() ? QStringLiteral("QR error") : error);
}

void SyncDataPage::changeEvent(QEvent* event)
{
    // Texts follow a language change before the base class handles the event.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    TabPage::changeEvent(event);
}

void SyncDataPage::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    m_subtitle->setText(texts.syncDataSubtitle());
    m_methodCard->setTitle(texts.syncMethodLabel());
    m_localNetworkTile->setText(texts.syncMethodLocalNetwork());
    m_pairingHint->setText(texts.syncShowQRForPairing());
    m_clickOneButton->setText(texts.syncClickOneButtonBelow());
    m_scanHint->setText(texts.syncScanQRHint());
    m_scannerHint->setText(texts.syncForScannerHint());
    m_receiverHint->setText(texts.syncForReceiverHint());
    m_scanButton->setText(texts.syncScanQRCode());
    m_syncingText->setText(texts.syncSyncing());
    // The status hint reuses the scan hint text; the closing updateView sets the texts that depend
    // on state, such as the receive toggle's.
    m_statusHint->setText(texts.syncScanQRHint());
    updateView();
}
