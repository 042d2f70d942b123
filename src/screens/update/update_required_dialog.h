#pragma once

#include "core/update/app_update_service.h"
#include "ui/dialogs/dialog_card.h"

#include <functional>

class QPushButton;

// Tells the user that this version may no longer be used. It cannot be dismissed: its one action
// opens the download page and then runs the quit action. When the page does not open the dialog
// stays, so the user can try again.
class UpdateRequiredDialog : public DialogCard
{
    Q_OBJECT

public:
    // An empty quit action leaves the app running after the page opened.
    UpdateRequiredDialog(QWidget* parent, const AppUpdateOffer& offer, std::function<void()> quitAfterOpening);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void openDownload();

    AppUpdateOffer m_offer;
    std::function<void()> m_quitAfterOpening;
    QPushButton* m_downloadButton;
};
