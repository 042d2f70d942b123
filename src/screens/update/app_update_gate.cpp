#include "screens/update/app_update_gate.h"

#include "core/vault/open_edits.h"
#include "screens/update/update_required_dialog.h"
#include "ui/dialogs/modal_overlay.h"
#include "ui/layout/after_first_paint.h"

#include <QCoreApplication>
#include <QVBoxLayout>

AppUpdateGate::AppUpdateGate(QWidget* child, QWidget* parent)
    : QWidget(parent), m_child(child), m_service(new AppUpdateService(this)), m_quit(&QCoreApplication::quit)
{
    setObjectName(QStringLiteral("appUpdateGate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    connect(m_service, &AppUpdateService::checked, this, [this](const std::optional<AppUpdateOffer>& offer) {
        if (offer && !m_offer)
            showOffer(*offer);
    });
    // Setting up the secure connection costs more than the rest of the first frame's wait.
    AfterFirstPaint::run(this, [this] { m_service->check(); });
}

void AppUpdateGate::setQuitAction(std::function<void()> quit)
{
    m_quit = std::move(quit);
}

void AppUpdateGate::showOffer(const AppUpdateOffer& offer)
{
    m_offer = offer;
    // The answer may come while the user types: what the tree's editors hold goes to the store, or
    // waits sealed for the next run, before the tree goes with them.
    OpenEdits::instance().commitOrKeepAll();
    // Nothing of the old tree may stay usable behind the dialog, not even hidden: a lock screen or
    // a quick-search panel would otherwise still take keys. Hidden first, so that the focus leaves
    // it while every part of it is whole.
    if (m_child)
        m_child->hide();
    delete m_child;
    // The dialog belongs to the gate, so it covers exactly what the child covered.
    ModalOverlay::markAsHost(this);
    auto* dialog = new UpdateRequiredDialog(this, offer, m_quit);
    dialog->open();
}
