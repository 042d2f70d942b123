#pragma once

#include "core/desktop/desktop_shell_service.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QVBoxLayout;

// Turns the main window into the quick-search window on request. The app below the lock stays
// built but hidden, so every tab keeps its state, and the passcode keypad or the search covers the
// window: the keypad first, until the lock has answered, so no vault data shows before then. It
// also gives the tray menu the texts of the current language.
class DesktopShellHost : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of the child.
    explicit DesktopShellHost(QWidget* child, DesktopShellService& service = DesktopShellService::instance(),
                              QWidget* parent = nullptr);

    bool isQuickSearchMode() const { return m_quickSearchMode; }
    bool isUnlockNeeded() const { return m_unlockNeeded; }
    // The keypad or the search while in quick-search mode, else null.
    QWidget* quickSearchPanel() const { return m_panel; }
    const QString& queryText() const { return m_queryText; }

    void closeQuickSearch();
    void onQuickSearchUnlocked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void openQuickSearch();
    void setModes(bool quickSearch, bool unlockNeeded);
    void rebuild();
    QWidget* makePanel();
    void applyTrayLabels();

    DesktopShellService& m_service;
    QVBoxLayout* m_layout;
    QWidget* m_child;
    QPointer<QWidget> m_panel;
    bool m_panelIsSearch = false;
    bool m_quickSearchMode = false;
    bool m_unlockNeeded = false;
    QString m_queryText;
    std::optional<DesktopShellService::TrayLabels> m_trayLabels;
};
