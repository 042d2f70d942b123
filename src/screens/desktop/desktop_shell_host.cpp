/*
 * Hosts the main content and swaps it for a quick-search panel when the desktop shell service
 * asks. setModes records two flags: quick-search mode, and whether an unlock is needed, which is
 * kept only in that mode. rebuild brings the widgets in line with them: it hides the child while a
 * panel shows, and makes the panel either a search panel or an unlock keypad. Opening, closing,
 * unlocking and language changes all go through setModes or rebuild.
 */
#include "screens/desktop/desktop_shell_host.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "core/lock/lock_service.h"
#include "screens/desktop/quick_password_search_panel.h"
#include "screens/lock/quick_search_unlock_panel.h"

#include <QDebug>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

DesktopShellHost::DesktopShellHost(QWidget* child, DesktopShellService& service, QWidget* parent)
    : QWidget(parent), m_service(service), m_layout(new QVBoxLayout(this)), m_child(child)
{
    setObjectName(QStringLiteral("desktopShellHost"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_child);

    m_service.ensureHotkeyRegistered();
    connect(&m_service, &DesktopShellService::quickSearchRequested, this, &DesktopShellHost::openQuickSearch);
    // A forced close leaves quick-search mode without asking the service to dismiss the window,
    // unlike closeQuickSearch.
    connect(&m_service, &DesktopShellService::forceCloseQuickSearchRequested, this, [this] { setModes(false, false); });
    // A hotkey press during start-up opens the quick search once the host is up.
    if (m_service.consumePendingQuickSearch())
        QTimer::singleShot(0, this, &DesktopShellHost::openQuickSearch);
    applyTrayLabels();
}

void DesktopShellHost::openQuickSearch()
{
    m_service.clearPendingQuickSearch();
    // Entering the mode assumes an unlock is needed until the callback checks. A quick search
    // already open keeps its current panel.
    if (!m_quickSearchMode)
        setModes(true, true);
    // The callback is tied to this host. A non-empty error leaves quick-search mode.
    m_service.presentQuickSearchWindow({this, [this](const QString& error) {
                                            if (!error.isEmpty()) {
                                                qWarning().noquote()
                                                    << QStringLiteral("presentQuickSearchWindow failed: ") + error;
                                                setModes(false, false);
                                                return;
                                            }
                                            // Asked again on every open, so a quick search left open
                                            // past the auto-lock time turns back into the keypad.
                                            const bool unlockNeeded = LockService::isUnlockRequired();
                                            // The panel is rebuilt only when the lock state has
                                            // actually changed.
                                            if (unlockNeeded != m_unlockNeeded)
                                                setModes(m_quickSearchMode, unlockNeeded);
                                        }});
}

void DesktopShellHost::closeQuickSearch()
{
    if (!m_quickSearchMode)
        return;
    m_service.dismissQuickSearchWindow();
    setModes(false, false);
}

void DesktopShellHost::onQuickSearchUnlocked()
{
    LockService::resetUnlockTimer();
    LockService::notifyUnlocked();
    // The unlock timer is reset and listeners notified before the keypad gives way to the search
    // panel.
    setModes(m_quickSearchMode, false);
}

void DesktopShellHost::setModes(bool quickSearch, bool unlockNeeded)
{
    m_quickSearchMode = quickSearch;
    // An unlock is kept only in quick-search mode, so setModes(false, true) stores false.
    m_unlockNeeded = quickSearch && unlockNeeded;
    rebuild();
}

void DesktopShellHost::rebuild()
{
    const bool wantSearch = !m_unlockNeeded;
    // An existing panel goes when the mode ends, or when it is the wrong kind, such as the keypad
    // once onQuickSearchUnlocked wants the search panel.
    if (m_panel && (!m_quickSearchMode || m_panelIsSearch != wantSearch)) {
        // The panel may be the one whose key or click asked for this.
        m_panel->hide();
        // The panel is hidden now and deleted once control returns to the event loop.
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    if (m_quickSearchMode && !m_panel) {
        m_panel = makePanel();
        m_panelIsSearch = wantSearch;
        m_layout->addWidget(m_panel);
    }
    m_child->setVisible(!m_quickSearchMode);
}

QWidget* DesktopShellHost::makePanel()
{
    const auto close = [this] { closeQuickSearch(); };
    if (m_unlockNeeded)
        return new QuickSearchUnlockPanel(&m_service, close, [this] { onQuickSearchUnlocked(); });
    // The search panel is given m_queryText as it is when the panel is made.
    return new QuickPasswordSearchPanel(close, m_queryText);
}

void DesktopShellHost::applyTrayLabels()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    const DesktopShellService::TrayLabels labels{texts.trayShowWindow(), texts.trayQuickSearch(), texts.trayQuit(),
                                                 texts.trayAutoStart()};
    // Unchanged labels skip the service call.
    if (labels == m_trayLabels)
        return;
    m_trayLabels = labels;
    m_service.updateTrayLabels(labels);
}

void DesktopShellHost::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        applyTrayLabels();
        // A new language gives a fresh panel. Not now: the change is still being delivered to it.
        if (m_panel) {
            QTimer::singleShot(0, this, [this] {
                // A panel already dropped before the timer fires leaves nothing to rebuild.
                if (!m_panel)
                    return;
                m_panel->hide();
                m_panel->deleteLater();
                m_panel = nullptr;
                // rebuild then makes a new panel of the same kind, with the new texts.
                rebuild();
            });
        }
    }
    QWidget::changeEvent(event);
}
