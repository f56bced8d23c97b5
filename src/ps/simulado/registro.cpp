/*
 * Reads, writes and deletes values in the simulated registry held in the JSON state, failing with
 * PowerShell-style error texts. A request names the key and the value, and the target of a write
 * has the same shape as the answer of a read, so an earlier answer can serve to restore a value.
 * Storing a value normalizes the path, checks rights and converts the data before it changes the
 * state, so a failed conversion leaves the state untouched.
 */
#include "ps/simulado/registro.hpp"

#include <limits>

#include "plataforma/texto.hpp"

namespace lumo::sim {
namespace {

std::string ruta_de(const Json& spec) {
  const Json& r = miembro(spec, "ruta");
  if (r.is_null()) throw Error("Cannot bind argument to parameter 'LiteralPath' because it is null.");
  std::string ruta = ps_texto(r);
  if (ruta.empty())
    throw Error("Cannot bind argument to parameter 'LiteralPath' because it is an empty string.");
  return ruta;
}

std::string clave_canonica(const std::string& ruta) {
  auto c = simulado::reg_normalizar(ruta);
  // Only registry paths are simulated; the library is never meant for files.
  if (!c) throw Error("El Windows simulado solo tiene registro en HKCU: y HKLM: (" + ruta + ").");
  return *c;
}

// Rights matter for machine keys only; a canonical path outside HKLM passes without them.
void exigir_escritura(const Json& estado, const std::string& canonica) {
  if (canonica.starts_with("HKLM") && !es_admin(estado)) throw Error("Requested registry access is not allowed.");
}

// [Microsoft.Win32.RegistryValueKind]$v.tipo, in its canonical spelling.
std::string tipo_registro(const Json& tipo) {
  static const char* kinds[] = {"String", "ExpandString", "Binary", "DWord", "MultiString", "QWord"};
  std::string t = ps_texto(tipo);
  for (const char* k : kinds)
    if (igual_sin_mayus(t, k)) return k;
  throw Error("No se puede convertir el valor \"" + t + "\" al tipo \"Microsoft.Win32.RegistryValueKind\".");
}

// The script's check before [string[]]: every element a text.
Json textos(const Json& bruto) {
  Json lista = bruto.is_null() ? Json::array({nullptr}) : ps_lista(bruto);  // @($null) is one $null
  for (const Json& x : lista)
    if (!x.is_string()) throw Error(TEXTO_MULTISTRING_NO_TEXTO);
  return lista;
}

}  // namespace

Json registro_leer(const Json& estado, const Json& spec) {
  const std::string ruta = ruta_de(spec);
  auto canonica = simulado::reg_normalizar(ruta);
  // An unknown path reads as absent here, whereas storing a value there throws in clave_canonica.
  if (!canonica || !simulado::reg_existe(estado, *canonica)) return {{"existe", false}};
  const Json* v = simulado::reg_valor(estado, *canonica, ps_texto(miembro(spec, "nombre")));
  if (!v) return {{"existe", false}, {"clave", true}};
  std::string tipo = ps_texto(miembro(*v, "tipo"));
  Json valor = miembro(*v, "valor");
  if (tipo == "DWord" && valor.is_number_integer()) {
    std::int64_t n = valor.get<std::int64_t>();
    // Values above 2147483647 wrap to negative: 4294967295 comes back as -1 and 2147483648 as
    // -2147483648.
    if (n > std::numeric_limits<std::int32_t>::max() && n <= 0xFFFFFFFFll) valor = n - 0x100000000ll;
  }
  return {{"existe", true}, {"clave", true}, {"valor", std::move(valor)}, {"tipo", tipo}};
}

void registro_escribir(Json& estado, const Json& spec, const Json& objetivo) {
  const std::string ruta = ruta_de(spec);
  const std::string nombre = ps_texto(miembro(spec, "nombre"));
  if (ps_verdadero(miembro(objetivo, "existe"))) {
    const std::string canonica = clave_canonica(ruta);
    exigir_escritura(estado, canonica);
    const Json& bruto = miembro(objetivo, "valor");
    // The casts of the script come before [RegistryValueKind]$v.tipo.
    const Json& tipo_pedido = miembro(objetivo, "tipo");
    // Stays null for the other kinds until tipo_registro has accepted the kind; an unknown one
    // throws before anything is stored.
    Json dato;
    if (!ps_distinto(tipo_pedido, "DWord")) dato = ps_int32(bruto);
    else if (!ps_distinto(tipo_pedido, "Binary")) dato = ps_bytes(bruto);
    else if (!ps_distinto(tipo_pedido, "MultiString")) dato = textos(bruto);
    const std::string tipo = tipo_registro(tipo_pedido);
    if (tipo == "QWord") dato = bruto.is_number() ? bruto : Json(ps_int32(bruto));
    else if (tipo == "String" || tipo == "ExpandString") dato = ps_texto(bruto);
    simulado::reg_poner(estado, canonica, nombre, tipo, std::move(dato));
  } else {
    auto canonica = simulado::reg_normalizar(ruta);
    // Deleting from a key that does not exist succeeds without rights and skips the policy step.
    if (!canonica || !simulado::reg_existe(estado, *canonica)) return;
    exigir_escritura(estado, *canonica);
    simulado::reg_borrar_valor(estado, *canonica, nombre);
    // Unless the target says `clave` is true, the key goes too once it has no values or subkeys,
    // which suits a target read before the key existed. A path without a backslash is a root and
    // stays.
    if (!ps_verdadero(miembro(objetivo, "clave")) && canonica->find('\\') != std::string::npos &&
        simulado::reg_valores(estado, *canonica).empty() && simulado::reg_subclaves(estado, *canonica).empty())
      simulado::reg_borrar_clave(estado, *canonica);
  }
  aplicar_politicas(estado);
}

}  // namespace lumo::sim
