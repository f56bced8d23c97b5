// The one-time adoption of the changes in the history: the changes the user
// applied while the guardian was not watching (before it existed, or after
// its file was lost) that are still meant to hold become watch entries.
//
// Lock order: the adoption lock, then the guardian lock (only for the final
// update). The scripts run with neither the guardian lock nor the pass lock.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "plataforma/host.hpp"

namespace lumo::guardian {

// The text after the last ": " of a history description (the applied value
// of a tweak), or the whole text when it holds none.
std::string_view cola_de(std::string_view descripcion);

}  // namespace lumo::guardian

namespace lumo {

// Adds a watch entry for every change of the history still meant to hold and
// not watched yet; runs once per guardian.json (later calls answer 0).
// Answers the number of entries added. Blocking; never fails.
std::uint64_t guardian_adoptar();

// The adoption and, when it added entries and the guardian is switched on,
// a pass with repair.
void guardian_adoptar_y_revisar(plataforma::Host& app);

}  // namespace lumo
