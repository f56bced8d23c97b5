// The simulated Windows' state for readers that ask many times a second (the
// overlay's keys and cursor, the live metrics): the parsed file is kept and
// read again only when it changed. The file's folder is watched (inotify), so
// a read of an unchanged file costs one system call and no path lookup;
// where it cannot be watched, its modification time, size and inode are
// compared on every read.
#pragma once
#include <cstdint>
#include <memory>

#include "plataforma/resultado.hpp"

namespace lumo::plataforma::linux_ {

// The state (the default machine when the file is missing), shared and
// never changed in place; a null value when it cannot be read or does not
// parse.
std::shared_ptr<const Json> estado_cacheado();

// Opens (true) or closes (false) a group of reads on this thread
// (LecturasAgrupadas): inside the outermost group, estado_cacheado checks
// the file once and answers that same state until the group closes.
void estado_agrupar(bool abrir);

// How many times the program changed its environment (entorno_poner,
// entorno_quitar): the state file's path, which the environment names, is
// looked up again only when this moved.
std::uint64_t entorno_generacion();

}  // namespace lumo::plataforma::linux_
