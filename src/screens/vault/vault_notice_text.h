#pragma once

#include "core/vault/vault_notice.h"

class QWidget;

// Shows what a vault operation has to tell as a snack bar in the widget's window: errors red,
// warnings orange and longer, the rest for two seconds.
namespace VaultNoticeText {

void show(QWidget* widget, const VaultNotice& notice);

} // namespace VaultNoticeText
