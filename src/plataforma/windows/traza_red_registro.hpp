// What the Windows trace session reads of one event record, apart from the
// session itself, so that recorded records can be checked on their own.
#pragma once
#include <windows.h>
#include <evntcons.h>

#include <optional>
#include <vector>

#include "plataforma/traza_red.hpp"

namespace lumo::plataforma {

// The datagram of a kernel network provider record (other providers' records
// and other events give nothing).
std::optional<EnvioUdp> traza_red_de_registro(const EVENT_RECORD& registro);

// The properties block of the session: the 120-byte EVENT_TRACE_PROPERTIES
// with the session name right after it, the whole rounded up to 8 bytes.
std::vector<unsigned char> traza_red_propiedades();

}  // namespace lumo::plataforma
