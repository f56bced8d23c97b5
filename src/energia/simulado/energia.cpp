// Simulated Windows for the undo scripts of the power plans: delete,
// activate and import (a plan export, .pow, is read as {"nombre"}).
#include <filesystem>
#include <string>

#include "energia/scripts.hpp"
#include "historial/simulado/respaldos.hpp"
#include "plataforma/linux/simulado/simulado.hpp"
#include "plataforma/texto.hpp"

namespace lumo::sim {
namespace {
namespace fs = std::filesystem;

// ---- Power plans ------------------------------------------------------------

// The plan Windows falls back to when the active one is deleted.
constexpr const char* BALANCEADO = "381b4222-f694-41f0-9685-ff5bb260df2e";

constexpr const char* SIN_ESE_PLAN =
    "No existe ningún plan de energía con ese GUID en el sistema. Escriba \"powercfg /?\" para obtener ayuda.";

Json plan_borrar(Entorno& e) {
  const std::string guid = ps_texto(miembro(e.arg, "guid"));
  if (!guid_valido(guid)) throw Error("Plan de energía inválido.");
  Json& lista = planes(e.estado);
  auto it = buscar_plan(lista, guid);
  if (it != lista.end() && it->value("activo", false)) activar_plan(e.estado, BALANCEADO);
  it = buscar_plan(lista, guid);
  if (it == lista.end() || it->value("activo", false))
    throw Error(std::string("Windows no permitió borrar el plan. ") + SIN_ESE_PLAN);
  lista.erase(it);
  e.cambiado = true;
  return {{"ok", true}};
}

Json plan_energia(Entorno& e) {
  const std::string guid = ps_texto(miembro(e.arg, "guid"));
  if (!guid_valido(guid)) throw Error("Plan de energía inválido.");
  Json anterior = nullptr, nombre = nullptr;
  for (const auto& p : planes_energia(e.estado))
    if (p["activo"] == true) {
      anterior = p["guid"];
      nombre = p["nombre"];
      break;
    }
  if (!activar_plan(e.estado, guid)) throw Error(std::string("Windows no permitió activar el plan. ") + SIN_ESE_PLAN);
  e.cambiado = true;
  return {{"anterior", anterior}, {"anteriorNombre", nombre}};
}

Json plan_importar(Entorno& e) {
  const fs::path ruta = archivo_de_respaldo(e.arg, ps_texto(miembro(e.arg, "ruta")));
  std::error_code ec;
  if (!plataforma::ascii_minusculas(ruta.extension().string()).ends_with(".pow") || !fs::is_regular_file(ruta, ec))
    throw Error("Elegí un archivo de plan de energía (.pow).");
  const auto t = leer_archivo(ruta);
  const Json pow = t ? Json::parse(*t, nullptr, false) : Json();
  if (!t || pow.is_discarded() || !miembro(pow, "nombre").is_string())
    throw Error("Windows no pudo importar el plan. El archivo no es un plan de energía válido.");
  const std::string guid = guid_nuevo();
  planes(e.estado).push_back({{"guid", guid}, {"nombre", pow["nombre"]}, {"activo", false}});
  e.cambiado = true;
  return {{"guid", guid}, {"nombre", pow["nombre"]}};
}

// Area "baterias": the Win32_Battery instances (any: a notebook).
Json listar(Entorno& e) {
  return {{"planes", planes_energia(e.estado)}, {"bateria", !ps_lista(miembro(e.estado, "baterias")).empty()}};
}

}  // namespace

void registrar_energia(Tabla& t) {
  t.agregar(scripts::energia::listar.nombre, listar);
  t.agregar(scripts::energia::deshacer_plan_borrar.nombre, plan_borrar);
  t.agregar(scripts::energia::deshacer_plan_energia.nombre, plan_energia);
  t.agregar(scripts::energia::deshacer_plan_importar.nombre, plan_importar);
}

}  // namespace lumo::sim
