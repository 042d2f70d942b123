#pragma once

#include "core/sync/device_sync_service.h"
#include "ui/navigation/tab_page.h"

#include <functional>
#include <memory>

class Breakpoint;
class Card;
class LocalNetworkSyncService;
class QBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;
class TextLabel;

// The sync tab: receive (run the local sync server and show its pairing code) or send (scan the
// other device's code, prove its passcode, exchange the vaults), and the result of each.
// Receiving goes on while other tabs are shown and ends with the page.
class SyncDataPage : public TabPage
{
    Q_OBJECT

public:
    // Reads another device's pairing code and answers with its payload, or with none when the
    // user gave up. Until one is set the scan button stays disabled.
    using PairingScanner = std::function<void(QWidget* page, AsyncReply<std::optional<SyncPairingPayload>> reply)>;

    static constexpr int kQrSize = 200;
    static constexpr int kBodyMaxWidth = 500;

    SyncDataPage(TabNavigation::Navigate onNavigate,
                 TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, QWidget* parent = nullptr);
    ~SyncDataPage() override;

    void setPairingScanner(PairingScanner scanner);
    LocalNetworkSyncService& receiveService() const { return *m_receiveService; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void selectLocalNetwork();
    void toggleAdvertising();
    void received(const SyncResult& result);
    void openScanner();
    void syncWithPairing(const SyncPairingPayload& payload, SecretBuffer passcode);
    void showResult(const SyncResult& result);
    void showSuccess(const SyncResult& result);
    void showError(const QString& title, const QString& message);
    void updateView();
    void updateQrCode();
    void retranslate();

    TabNavigation::Navigate m_onNavigate;
    std::unique_ptr<LocalNetworkSyncService> m_receiveService;
    std::unique_ptr<DeviceSyncService> m_sendService;
    PairingScanner m_scanner;
    SyncMethod m_method = SyncMethod::localNetwork;
    bool m_receiving = false;
    bool m_syncing = false;

    Breakpoint* m_breakpoint;
    TextLabel* m_subtitle;
    Card* m_methodCard;
    QPushButton* m_localNetworkTile;
    Card* m_exchangeCard;
    QWidget* m_idleView;
    QWidget* m_pairingView;
    QLabel* m_qrCode;
    QWidget* m_qrError;
    TextLabel* m_qrErrorText;
    TextLabel* m_pairingHint;
    TextLabel* m_clickOneButton;
    TextLabel* m_scanHint;
    TextLabel* m_scannerHint;
    TextLabel* m_receiverHint;
    QBoxLayout* m_buttons;
    QPushButton* m_receiveToggle;
    QPushButton* m_scanButton;
    QStackedWidget* m_status;
    TextLabel* m_syncingText;
    TextLabel* m_statusHint;
};
