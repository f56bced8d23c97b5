// Reading and writing the features' state files.
#include "config/estado.hpp"

#include <system_error>
#include <vector>

#include "plataforma/archivos.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/texto.hpp"
#include "plataforma/tiempo.hpp"

namespace lumo {
namespace {

template <class J>
std::optional<J> analizar(std::string_view texto, Duplicadas duplicadas) {
  if (!plataforma::utf8_valido(texto)) return std::nullopt;
  // The reader takes a NUL byte for the end of the input; JSON has no place
  // for one, so text holding it is not one value.
  if (texto.find('\0') != std::string_view::npos) return std::nullopt;
  bool repetida = false;
  // One set of keys per open object; a key seen twice in one object marks
  // the text malformed.
  std::vector<std::vector<std::string>> abiertos;
  typename J::parser_callback_t vigia = [&](int, typename J::parse_event_t evento, J& valor) {
    using E = typename J::parse_event_t;
    if (duplicadas == Duplicadas::ultima_gana) return true;
    if (evento == E::object_start) {
      abiertos.emplace_back();
    } else if (evento == E::object_end) {
      if (!abiertos.empty()) abiertos.pop_back();
    } else if (evento == E::key && !abiertos.empty()) {
      auto& claves = abiertos.back();
      const auto& clave = valor.template get_ref<const typename J::string_t&>();
      for (const auto& c : claves)
        if (c == clave) repetida = true;
      claves.push_back(clave);
    }
    return true;
  };
  try {
    J j = J::parse(texto.begin(), texto.end(), vigia, /*allow_exceptions=*/false);
    if (j.is_discarded() || repetida) return std::nullopt;
    return j;
  } catch (...) {
    return std::nullopt;
  }
}

template <class J>
std::optional<J> leer(std::string_view archivo, Duplicadas duplicadas) {
  auto ruta = estado_ruta(archivo);
  if (!ruta) return std::nullopt;
  auto texto = plataforma::leer_archivo(*ruta);
  if (!texto) return std::nullopt;
  return analizar<J>(*texto, duplicadas);
}

template <class J>
std::string texto_de(const J& valor, Sangria sangria) {
  return valor.dump(sangria == Sangria::dos_espacios ? 2 : -1, ' ', false, J::error_handler_t::replace);
}

}  // namespace

Resultado<std::filesystem::path> estado_ruta(std::string_view archivo) {
  auto dir = plataforma::dir_datos();
  if (!dir) return fallo(dir.error());
  return *dir / plataforma::texto_a_ruta(archivo);
}

std::optional<Json> estado_leer(std::string_view archivo, Duplicadas duplicadas) {
  return leer<Json>(archivo, duplicadas);
}

std::optional<JsonOrdenado> estado_leer_ordenado(std::string_view archivo, Duplicadas duplicadas) {
  return leer<JsonOrdenado>(archivo, duplicadas);
}

std::optional<Json> json_analizar(std::string_view texto, Duplicadas duplicadas) {
  return analizar<Json>(texto, duplicadas);
}

std::optional<JsonOrdenado> json_analizar_ordenado(std::string_view texto, Duplicadas duplicadas) {
  return analizar<JsonOrdenado>(texto, duplicadas);
}

std::string json_texto(const Json& valor, Sangria sangria) { return texto_de(valor, sangria); }
std::string json_texto(const JsonOrdenado& valor, Sangria sangria) { return texto_de(valor, sangria); }

Resultado<std::optional<std::filesystem::path>> estado_apartar(std::string_view archivo) {
  auto ruta = estado_ruta(archivo);
  if (!ruta) return fallo(ruta.error());
  std::error_code ec;
  // A folder in the file's place is not the user's data: it stays, and the
  // write that follows fails with the system's description.
  if (!std::filesystem::exists(*ruta, ec) || std::filesystem::is_directory(*ruta, ec))
    return std::optional<std::filesystem::path>{};
  auto aparte = *ruta;
  aparte += ".danado-" + std::to_string(plataforma::ahora_ms());
  // Never over an earlier copy from the same millisecond.
  for (int n = 1; std::filesystem::exists(aparte, ec); ++n) {
    aparte = *ruta;
    aparte += ".danado-" + std::to_string(plataforma::ahora_ms()) + "-" + std::to_string(n);
  }
  std::filesystem::rename(*ruta, aparte, ec);
  if (ec) return fallo(plataforma::descripcion_error(ec));
  return std::optional<std::filesystem::path>(aparte);
}

Resultado<void> estado_guardar_texto(std::string_view archivo, std::string_view texto,
                                     std::string_view prefijo_fallo) {
  auto con_prefijo = [&](const std::string& descripcion) { return fallo(std::string(prefijo_fallo) + descripcion); };
  auto ruta = estado_ruta(archivo);
  if (!ruta) return con_prefijo(ruta.error());
  // A file there that does not parse is the user's damaged data: keep it.
  std::error_code ec;
  if (std::filesystem::exists(*ruta, ec) && !std::filesystem::is_directory(*ruta, ec)) {
    auto actual = plataforma::leer_archivo(*ruta);
    if (!actual || !analizar<Json>(*actual, Duplicadas::ultima_gana)) {
      if (auto a = estado_apartar(archivo); !a) return con_prefijo(a.error());
    }
  }
  if (auto r = plataforma::escribir_atomico(*ruta, texto); !r) return con_prefijo(r.error());
  return {};
}

Resultado<void> estado_guardar(std::string_view archivo, const Json& valor, Sangria sangria,
                               std::string_view prefijo_fallo) {
  return estado_guardar_texto(archivo, texto_de(valor, sangria), prefijo_fallo);
}

Resultado<void> estado_guardar(std::string_view archivo, const JsonOrdenado& valor, Sangria sangria,
                               std::string_view prefijo_fallo) {
  return estado_guardar_texto(archivo, texto_de(valor, sangria), prefijo_fallo);
}

}  // namespace lumo
