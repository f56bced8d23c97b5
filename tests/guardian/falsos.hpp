// Stand-in registrations for the guardian's tests of the pass, the adoption
// and the thread: the four watch kinds answer what the test puts in `falso`
// and write down every read and repair, a competitive mode whose session the
// test switches on, and the alerts' notice, recorded.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "comun/carpeta_datos.hpp"
#include "comun/host_grabador.hpp"
#include "guardian/comandos.hpp"
#include "plataforma/json.hpp"
#include "plataforma/modulo.hpp"

namespace lumo::prueba {

struct Falso {
  // What each kind's read answers (a failure text fails it); missing: "no
  // se pudo leer".
  std::map<std::string, Resultado<Json>> lecturas;
  // What each kind's repair answers; missing: null.
  std::map<std::string, Resultado<Json>> reparaciones;
  // A repair of one of these keys' argument fails (matched by the argument).
  std::vector<Json> reparaciones_que_fallan;
  // The read of this kind throws (an internal fault inside a pass).
  std::optional<std::string> lectura_que_lanza;
  bool competitivo = false;
  // Calls, in order: "leer <tipo> <arg>" / "reparar <tipo> <arg>".
  std::vector<std::string> llamadas;
  std::vector<std::string> avisos;  // "<clave> | <titulo> | <cuerpo>"

  std::vector<std::string> de(std::string_view prefijo) const {
    std::vector<std::string> r;
    for (const auto& l : llamadas)
      if (l.starts_with(prefijo)) r.push_back(l);
    return r;
  }
};

inline Falso& falso() {
  static Falso f;
  return f;
}

inline std::mutex& falso_cerrojo() {
  static std::mutex m;
  return m;
}

template <const char* Tipo>
Resultado<Json> leer_falso(const Json& arg) {
  std::lock_guard l(falso_cerrojo());
  auto& f = falso();
  f.llamadas.push_back(std::string("leer ") + Tipo + " " + arg.dump());
  if (f.lectura_que_lanza == Tipo) throw std::runtime_error("lectura rota");
  auto it = f.lecturas.find(Tipo);
  if (it == f.lecturas.end()) return fallo("no se pudo leer");
  return it->second;
}

template <const char* Tipo>
Resultado<Json> reparar_falso(const Json& arg) {
  std::lock_guard l(falso_cerrojo());
  auto& f = falso();
  f.llamadas.push_back(std::string("reparar ") + Tipo + " " + arg.dump());
  for (const auto& a : f.reparaciones_que_fallan)
    if (a == arg) return fallo("Windows no conservó el valor solicitado.");
  auto it = f.reparaciones.find(Tipo);
  if (it == f.reparaciones.end()) return Json(nullptr);
  return it->second;
}

inline constexpr char kAjuste[] = "ajuste";
inline constexpr char kRed[] = "red";
inline constexpr char kServicio[] = "servicio";
inline constexpr char kEnergia[] = "energia";

// The tweak catalogue of these tests: ids "a".."z"; a spec {ruta, nombre}
// belongs to the id named by its `nombre`; a value text maps to a DWord
// number, "x" to nothing (not a number).
inline std::optional<std::string> id_de_spec_falso(const Json& spec) {
  const Json& n = json_miembro(spec, "nombre");
  if (json_miembro(spec, "ruta") != "HKCU:\\Prueba" || !n.is_string()) return std::nullopt;
  return n.get<std::string>();
}
inline std::optional<Json> objetivo_falso(std::string_view, std::string_view valor) {
  if (valor == "default") return Json{{"existe", false}};
  if (valor.empty() || valor.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return Json{{"existe", true}, {"valor", std::stoll(std::string(valor))}, {"tipo", "DWord"}};
}

inline const TipoVigilado VIGILADOS_FALSOS[] = {
    {.tipo = "ajuste",
     .leer = leer_falso<kAjuste>,
     .reparar = reparar_falso<kAjuste>,
     .id_de_spec = id_de_spec_falso,
     .valor_objetivo = objetivo_falso},
    {.tipo = "red", .leer = leer_falso<kRed>, .reparar = reparar_falso<kRed>},
    {.tipo = "servicio", .leer = leer_falso<kServicio>, .reparar = reparar_falso<kServicio>},
    {.tipo = "energia", .leer = leer_falso<kEnergia>, .reparar = reparar_falso<kEnergia>},
};

inline Json competitivo_falso() {
  std::lock_guard l(falso_cerrojo());
  return falso().competitivo ? Json{{"activo", true}, {"juego", "Deadlock"}} : Json{{"activo", false}};
}

inline void avisar_falso(plataforma::Host&, std::string_view clave, const std::string& titulo,
                         const std::string& cuerpo) {
  std::lock_guard l(falso_cerrojo());
  falso().avisos.push_back(std::string(clave) + " | " + titulo + " | " + cuerpo);
}

inline const Modulo MODULO_FALSO{.nombre = "falso",
                                 .vigilados = VIGILADOS_FALSOS,
                                 .competitivo_estado = competitivo_falso,
                                 .avisar = avisar_falso};
inline const Modulo* const LISTA_FALSA[] = {&MODULO_FALSO};

// A data folder per test with the stand-ins as the program's modules.
class ConFalsos : public EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    falso() = Falso{};
    modulos_fijar(LISTA_FALSA);
  }
  void TearDown() override {
    modulos_fijar(app_modulos());
    EnCarpetaDatos::TearDown();
  }
  std::filesystem::path archivo() const { return datos / "guardian.json"; }

  // Writes the watch list (and the rest of the state) straight into the file.
  void estado(const guardian::Datos& d) { guardian_guardar(d); }
  static guardian::Vigilado entrada(std::string nombre, Json datos, std::string estado = "ok") {
    return {std::move(nombre), std::move(datos), 1, std::move(estado)};
  }

  HostGrabador host;
};

}  // namespace lumo::prueba
