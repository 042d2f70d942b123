#pragma once

#include "core/update/app_update_service.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

// The outermost view of the home tree. It shows its child, the rest of the app, and checks once,
// right after its first frame, whether the maker requires a newer version. If so the child and
// everything in it (the lock, the tabs, the quick-search host) are destroyed, once what their
// editors hold is stored or kept, and only the required-update dialog remains, with no way back
// but quitting.
class AppUpdateGate : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of the child.
    explicit AppUpdateGate(QWidget* child, QWidget* parent = nullptr);

    // Set before the gate is first shown to check another schema address or with another deadline.
    AppUpdateService& service() { return *m_service; }
    // What the dialog runs once the download page has opened; QCoreApplication::quit by default.
    void setQuitAction(std::function<void()> quit);

    const std::optional<AppUpdateOffer>& offer() const { return m_offer; }

private:
    void showOffer(const AppUpdateOffer& offer);

    QPointer<QWidget> m_child;
    AppUpdateService* m_service;
    std::function<void()> m_quit;
    std::optional<AppUpdateOffer> m_offer;
};
