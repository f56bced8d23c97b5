// libgcrypt's one start for the Windows platform files that use it (the
// hardware id's HMAC and the self-update's signature check).
#pragma once

namespace lumo::plataforma::win {

// Starts libgcrypt the first time it is called, from whichever user comes
// first and on any thread; true when the library is ready.
bool iniciar_gcrypt();

}  // namespace lumo::plataforma::win
