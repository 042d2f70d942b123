#include "screens/desktop/desktop_hide_tip_scope.h"

#include "app_localizations.h"
#include "core/desktop/desktop_shell_service.h"
#include "core/l10n/localizations_holder.h"
#include "ui/dialogs/message_dialog.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

DesktopHideTipScope::DesktopHideTipScope(QWidget* child, DesktopShellService& service, QWidget* parent)
    : QWidget(parent), m_service(service)
{
    setObjectName(QStringLiteral("desktopHideTipScope"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    connect(&m_service, &DesktopShellService::hideToBackgroundTipRequested, this, &DesktopHideTipScope::showTip);
}

DesktopHideTipScope::DesktopHideTipScope(QWidget* child, QWidget* parent)
    : DesktopHideTipScope(child, DesktopShellService::instance(), parent)
{
}

DesktopHideTipScope::~DesktopHideTipScope()
{
    // A tip still open goes with the scope, unseen (the app ends under it): the service hears so
    // now, while the scope is whole, not from the tip's own end amid the scope's.
    if (!m_tip || !m_tipOpen)
        return;
    disconnect(m_tip, &QObject::destroyed, &m_service, nullptr);
    m_tipOpen = false;
    m_service.acknowledgeHideToBackgroundTip(false);
}

void DesktopHideTipScope::showTip()
{
    if (m_tipOpen) {
        m_service.acknowledgeHideToBackgroundTip(false);
        return;
    }
    m_tipOpen = true;
    // After the current frame; a scope gone by then answers no.
    QTimer::singleShot(0, &m_service, [scope = QPointer<DesktopHideTipScope>(this), service = &m_service] {
        if (!scope) {
            service->acknowledgeHideToBackgroundTip(false);
            return;
        }
        scope->openDialog();
    });
}

void DesktopHideTipScope::openDialog()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    auto* dialog = new MessageDialog(this, texts.hideToBackgroundTipTitle(),
                                     texts.hideToBackgroundTipMessage(DesktopShellService::kHotkeyText),
                                     texts.hideToBackgroundTipGotIt());
    dialog->setObjectName(QStringLiteral("hideToBackgroundTipDialog"));
    m_tip = dialog;
    dialog->setScrimDismisses(true);
    auto answered = std::make_shared<bool>(false);
    // However the dialog closes, the user has seen the tip.
    connect(dialog, &DialogCard::finished, this, [this, answered] {
        *answered = true;
        m_tipOpen = false;
        m_service.acknowledgeHideToBackgroundTip(true);
    });
    connect(dialog, &QObject::destroyed, &m_service,
            [answered, scope = QPointer<DesktopHideTipScope>(this), service = &m_service] {
                if (*answered)
                    return;
                if (scope)
                    scope->m_tipOpen = false;
                service->acknowledgeHideToBackgroundTip(false);
            });
    dialog->open();
}
