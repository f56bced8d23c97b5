// The temperature driver's installer (the processor's sensor can only be
// read through a kernel driver) and the flag that tells the temperature
// reader to open its processor source again after an installation.
#pragma once
#include <atomic>
#include <filesystem>

#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// Process-wide, false at start; set after a successful installation. The
// temperature reader swaps it back to false at each reading and, when it
// was true, closes and reopens its processor-temperature source.
std::atomic<bool>& driver_temperatura_instalado();

// The shipped installer: the program's resource folder (the folder of the
// program, or LUMO_DIR_RECURSOS when set) joined with
// recursos/pawnio/PawnIO_setup.exe.
[[nodiscard]] Resultado<std::filesystem::path> temperatura_ruta_instalador();

// The install script as PowerShell receives it: with the expected digest of
// the shipped installer written into its text.
std::string temperatura_script_instalar();

// Command `temperatura_instalar_driver`: null. The installer runs only when
// it is the expected file with a valid signature; after it succeeded the
// flag is set and the installation recorded ("Instalaste PawnIO para ver la
// temperatura del procesador", no undo).
[[nodiscard]] tareas::Tarea<Resultado<Json>> temperatura_instalar_driver();

}  // namespace lumo
