#pragma once

// The new client's upgrade offer inside the host: the host's platform, company manager and JSON
// network manager, and the offer's dialog.
namespace adminview {

// Nothing when the new client is installed; the offer for a 3.1 platform, else the failure text.
void CheckUpgradeYKYJInLayout();

}  // namespace adminview
