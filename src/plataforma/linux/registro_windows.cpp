// Registry reads on Linux: from the simulated Windows' state file.
#include "plataforma/registro_windows.hpp"

#include "plataforma/linux/windows_simulado.hpp"
#include "plataforma/texto.hpp"

namespace lumo::plataforma {
namespace {

// Both readers load the simulated state and go through this lookup, which demands the expected
// type tag, then check the JSON type before converting. A missing value, another type or an
// excessive size all give an empty optional, so callers cannot tell them apart. The pointer
// returned leads into the loaded state, which must outlive it.
const Json* valor(const Json& estado, Colmena colmena, std::string_view clave, std::string_view nombre,
                  std::string_view tipo) {
  std::string ruta = colmena == Colmena::hkcu ? "HKCU\\" : "HKLM\\";
  ruta += clave;
  const Json* v = simulado::reg_valor(estado, ruta, nombre);
  if (!v || v->value("tipo", "") != tipo) return nullptr;
  auto it = v->find("valor");
  return it == v->end() ? nullptr : &*it;
}

}  // namespace

std::optional<std::string> reg_leer_texto(Colmena colmena, std::string_view clave, std::string_view nombre,
                                          std::size_t max_unidades) {
  auto estado = simulado::cargar();
  if (!estado) return std::nullopt;
  const Json* v = valor(*estado, colmena, clave, nombre, "String");
  if (!v || !v->is_string()) return std::nullopt;
  const std::string& texto = v->get_ref<const std::string&>();
  // The extra unit is the terminating null: a limit of 5 accepts "hola" (4 + 1) but not a text of
  // 5 units.
  if (utf16_largo(texto) + 1 > max_unidades) return std::nullopt;  // RegGetValueW: ERROR_MORE_DATA
  return texto.substr(0, texto.find('\0'));
}

std::optional<std::uint32_t> reg_leer_dword(Colmena colmena, std::string_view clave, std::string_view nombre) {
  auto estado = simulado::cargar();
  if (!estado) return std::nullopt;
  const Json* v = valor(*estado, colmena, clave, nombre, "DWord");
  if (!v || !v->is_number_integer()) return std::nullopt;
  if (v->is_number_unsigned()) {
    auto n = v->get<std::uint64_t>();
    return n <= 0xFFFFFFFFull ? std::optional(static_cast<std::uint32_t>(n)) : std::nullopt;
  }
  // Set-ItemProperty -Type DWord accepts a negative Int32: the same 32 bits.
  auto n = v->get<std::int64_t>();
  if (n < INT32_MIN || n > 0xFFFFFFFFll) return std::nullopt;
  // The conversion is modulo 2^32: -1 becomes 4294967295 and INT32_MIN becomes 2147483648.
  return static_cast<std::uint32_t>(n);
}

}  // namespace lumo::plataforma
