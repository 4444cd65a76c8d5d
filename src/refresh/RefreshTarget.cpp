// The refresh target.
#include "refresh/RefreshTarget.h"

namespace telmaro {

QString refreshTarget(const SettingsState& settings) { return settings.databasePath(); }

}  // namespace telmaro
