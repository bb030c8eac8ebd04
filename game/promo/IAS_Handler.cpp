#include "game/promo/IAS_Handler.h"

// Not built yet: there is no promoted game to open.
void IAS_Handler::OnControllerSelect() {}
