// Simulated Windows for the undo script of the leftovers: registry imports,
// scheduled tasks registered again from their XML, and items back from the
// Recycle Bin. Files the script imports are real files here: a registry
// export is read in a small JSON form ({"HKCU\\Key": {"<value>": {"tipo",
// "valor"}}}), a task's XML for its <Command>, <Arguments> and <Enabled>.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "historial/simulado/respaldos.hpp"
#include "plataforma/linux/simulado/simulado.hpp"
#include "plataforma/texto.hpp"
#include "restos/scripts.hpp"

namespace lumo::sim {
namespace {
namespace fs = std::filesystem;

// ---- Leftovers --------------------------------------------------------------

void importar_reg(Json& estado, const fs::path& archivo, const std::string& nombre) {
  const auto t = leer_archivo(archivo);
  const Json j = t ? Json::parse(*t, nullptr, false) : Json();
  if (!t || j.is_discarded() || !j.is_object()) throw Error("No se pudo restaurar del registro (" + nombre + ").");
  for (const auto& [clave, valores] : j.items()) {
    if (!simulado::reg_normalizar(clave)) throw Error("No se pudo restaurar del registro (" + nombre + ").");
    simulado::reg_crear_clave(estado, clave);
    if (!valores.is_object()) continue;
    for (const auto& [v, dato] : valores.items())
      simulado::reg_poner(estado, clave, v, ps_texto(miembro(dato, "tipo")), miembro(dato, "valor"));
  }
}

std::string entre_etiquetas(const std::string& xml, const std::string& etiqueta) {
  const auto a = xml.find("<" + etiqueta + ">");
  if (a == std::string::npos) return "";
  const auto inicio = a + etiqueta.size() + 2;
  const auto b = xml.find("</" + etiqueta + ">", inicio);
  return b == std::string::npos ? "" : xml.substr(inicio, b - inicio);
}

// Parent folder and leaf of a Windows (or Linux) path.
std::pair<std::string, std::string> partir(const std::string& ruta) {
  const auto corte = ruta.find_last_of("\\/");
  if (corte == std::string::npos) return {"", ruta};
  return {ruta.substr(0, corte), ruta.substr(corte + 1)};
}

void restaurar_de_papelera(Json& estado, const std::string& ruta) {
  Json& existentes = archivos(estado);
  for (const auto& a : existentes)
    if (igual_sin_mayus(ps_texto(a), ruta)) return;
  const auto [carpeta, hoja] = partir(ruta);
  const auto punto = hoja.find_last_of('.');
  const std::string sin_extension = punto == std::string::npos || punto == 0 ? hoja : hoja.substr(0, punto);
  Json& bin = papelera(estado);
  std::optional<std::size_t> elegido;
  for (std::size_t i = 0; i < bin.size(); ++i) {
    const std::string nombre = ps_texto(miembro(bin[i], "nombre"));
    if (igual_sin_mayus(ps_texto(miembro(bin[i], "carpeta")), carpeta) &&
        (igual_sin_mayus(nombre, hoja) || igual_sin_mayus(nombre, sin_extension)))
      elegido = i;
  }
  if (!elegido) throw Error(hoja + " ya no está en la papelera.");
  // A folder comes back with what lay inside it.
  const Json contenido = ps_lista(miembro(bin[*elegido], "contenido"));
  bin.erase(*elegido);  // the item and its $I companion
  if (contenido.empty())
    existentes.push_back(ruta);
  else
    for (const auto& a : contenido) existentes.push_back(a);
}

Json deshacer(Entorno& e) {
  Json entradas = ps_lista(miembro(e.arg, "entradas"));
  std::vector<std::string> mensajes;
  for (auto it = entradas.rbegin(); it != entradas.rend(); ++it) {
    const Json& ent = *it;
    try {
      const std::string tipo = ps_texto(miembro(ent, "tipo"));
      if (tipo == "reg") {
        const std::string nombre = ps_texto(miembro(ent, "archivo"));
        importar_reg(e.estado, archivo_de_respaldo(e.arg, nombre), nombre);
      } else if (tipo == "tarea") {
        const fs::path archivo = archivo_de_respaldo(e.arg, ps_texto(miembro(ent, "archivo")));
        const std::string clave = ps_texto(miembro(ent, "carpeta")) + ps_texto(miembro(ent, "nombre"));
        Json& lista = tareas(e.estado);
        if (buscar_sin_mayus(lista, clave) == lista.end()) {
          const auto xml = leer_archivo(archivo);
          if (!xml) throw Error("No se encuentra la ruta de acceso '" + archivo.string() + "' porque no existe.");
          lista[clave] = {
              {"acciones",
               {{{"Execute", entre_etiquetas(*xml, "Command")}, {"Arguments", entre_etiquetas(*xml, "Arguments")}}}},
              {"habilitada", entre_etiquetas(*xml, "Enabled") != "false"},
              {"xml", *xml}};
        }
      } else if (tipo == "papelera") {
        restaurar_de_papelera(e.estado, ps_texto(miembro(ent, "ruta")));
      } else {
        throw Error("Tipo desconocido.");
      }
      e.cambiado = true;
    } catch (const Error& fallo) {
      mensajes.push_back(fallo.what());
    }
  }
  if (!mensajes.empty()) {
    // What came back stays back, as with the real script.
    if (e.cambiado)
      if (auto r = simulado::guardar(e.estado); !r) throw Error(r.error());
    std::string todo;
    for (const auto& m : mensajes) todo += (todo.empty() ? "" : " ") + m;
    throw Error(todo);
  }
  return {{"ok", true}};
}

}  // namespace

void registrar_restos_buscar(Tabla& t);  // simulado/buscar.cpp
void registrar_restos_borrar(Tabla& t);  // simulado/borrar.cpp

void registrar_restos(Tabla& t) {
  registrar_restos_buscar(t);
  registrar_restos_borrar(t);
  t.agregar(scripts::restos::deshacer.nombre, deshacer);
}

}  // namespace lumo::sim
