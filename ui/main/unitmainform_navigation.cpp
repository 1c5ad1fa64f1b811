// Navigation, menus, languages and skins.
// Their bodies come with the issue of this behaviour.
#include "ui/main/unitmainform.h"

namespace Kelmaride::Quorlex {

void TMainForm::ApplyLanguageLayout() {}

} // namespace Kelmaride::Quorlex
