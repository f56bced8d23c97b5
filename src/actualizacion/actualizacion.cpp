/*
 * Carries an update through three steps that share one state: a check remembers a newer manifest,
 * a download fetches and verifies its installer, and an install verifies the kept file again and
 * launches it. The order matters, since a download needs a found manifest and an install needs a
 * downloaded file too. The mutex guards those two values; each step copies or sets them under it,
 * and network transfers run outside it so that a slow one does not block the others. Versions are
 * compared as parsed numbers, and text that does not parse is refused.
 */
#include "actualizacion/actualizacion.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "actualizacion/ajustes_compilacion.hpp"
#include "plataforma/archivos.hpp"
#include "plataforma/firma.hpp"
#include "plataforma/proceso.hpp"
#include "plataforma/red.hpp"
#include "plataforma/rutas.hpp"
#include "registro/registro.hpp"

namespace lumo::actualizacion {

// Missing date and body are written as null, so the page gets the same four keys for every update.
void to_json(Json& j, const Actualizacion& a) {
  j = Json{{"currentVersion", a.currentVersion}, {"version", a.version}};
  j["date"] = a.date ? Json(*a.date) : Json(nullptr);
  j["body"] = a.body ? Json(*a.body) : Json(nullptr);
}

namespace {

// n holds major, minor and patch; an empty pre marks a version without a pre-release part.
struct Semver {
  unsigned long n[3];
  std::string pre;
};

// Splits at the first hyphen: "1.2.3-beta.1" gives 1, 2, 3 and "beta.1". The tail takes only
// letters, digits, dots and hyphens, which also keeps path separators out of the installer's file
// name, since that is built from the version.
std::optional<Semver> leer_semver(std::string_view t) {
  Semver s{};
  const auto guion = t.find('-');
  std::string_view nucleo = t.substr(0, guion);
  if (guion != std::string_view::npos) {
    s.pre = std::string(t.substr(guion + 1));
    if (s.pre.empty() || s.pre.size() > 64) return std::nullopt;
    for (char c : s.pre)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return std::nullopt;
  }
  for (int i = 0; i < 3; ++i) {
    const auto punto = i < 2 ? nucleo.find('.') : nucleo.size();
    // At most nine digits keep a number at or below 999,999,999, which fits even the 32-bit
    // unsigned long of Windows.
    if (punto == std::string_view::npos || punto == 0 || punto > 9) return std::nullopt;
    const auto parte = nucleo.substr(0, punto);
    // Leading zeros are refused: "1.02.3" fails, while "1.0.3" passes.
    if (parte.size() > 1 && parte[0] == '0') return std::nullopt;
    auto [fin, ec] = std::from_chars(parte.data(), parte.data() + parte.size(), s.n[i]);
    if (ec != std::errc{} || fin != parte.data() + parte.size()) return std::nullopt;
    nucleo = i < 2 ? nucleo.substr(punto + 1) : std::string_view{};
  }
  return s;
}

// A null member gives empty text. Another type raises mal, which is never lowered here, so one
// flag can collect the result of several reads.
std::string texto_opcional(const Json& o, std::string_view clave, bool& mal) {
  const Json& m = json_miembro(o, clave);
  if (m.is_null()) return {};
  if (!m.is_string()) mal = true;
  return m.is_string() ? m.get<std::string>() : std::string();
}

}  // namespace

std::optional<int> comparar_versiones(std::string_view a, std::string_view b) {
  const auto x = leer_semver(a), y = leer_semver(b);
  if (!x || !y) return std::nullopt;
  for (int i = 0; i < 3; ++i)
    if (x->n[i] != y->n[i]) return x->n[i] < y->n[i] ? -1 : 1;
  if (x->pre == y->pre) return 0;
  // From here the numbers are equal, so the pre-release part decides: 1.2.0 beats 1.2.0-beta, and
  // 1.2.0-alpha comes before 1.2.0-beta.
  if (x->pre.empty()) return 1;
  if (y->pre.empty()) return -1;
  return x->pre < y->pre ? -1 : 1;
}

Resultado<Manifiesto> manifiesto_leer(std::string_view texto, std::string_view plataforma) {
  // With exceptions turned off, bad JSON comes back as a discarded value instead of a throw.
  const Json j = Json::parse(texto, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fallo(std::string("El manifiesto de la actualización no es JSON válido."));
  Manifiesto m;
  m.version = json_leer_texto(j, "version");
  // "v1.4.0" is kept as "1.4.0", so the comparison and the file name work with the bare number.
  if (!m.version.empty() && (m.version[0] == 'v' || m.version[0] == 'V')) m.version.erase(0, 1);
  if (!leer_semver(m.version)) return fallo(std::string("El manifiesto de la actualización no trae una versión válida."));
  bool mal = false;
  const std::string notas = texto_opcional(j, "notes", mal);
  const std::string fecha = texto_opcional(j, "pub_date", mal);
  if (mal) return fallo(std::string("El manifiesto de la actualización tiene campos de otro tipo."));
  // The member is looked at again because texto_opcional returns empty text for both null and "".
  // Null leaves the optional unset; "" is kept as a text.
  if (!json_miembro(j, "notes").is_null()) m.notas = notas;
  if (!json_miembro(j, "pub_date").is_null()) m.fecha = fecha;
  const Json& entrada = json_miembro(json_miembro(j, "platforms"), plataforma);
  if (!entrada.is_object())
    return fallo("El manifiesto de la actualización no trae un instalador para " + std::string(plataforma) + ".");
  m.url = json_leer_texto(entrada, "url");
  if (!plataforma::es_url_https(m.url))
    return fallo(std::string("El manifiesto de la actualización no trae una dirección https para el instalador."));
  auto firma = base64_leer(json_leer_texto(entrada, "signature"));
  // An Ed25519 signature is always 64 bytes, so a wrong length is refused here, before any
  // download starts.
  if (!firma || firma->size() != 64)
    return fallo(std::string("El manifiesto de la actualización no trae una firma válida."));
  m.firma = std::move(*firma);
  return m;
}

Resultado<Ajustes> ajustes_de_la_app() {
  Ajustes a;
  // Empty endpoints are skipped, and the rest keep their order, which is the order in which the
  // check asks them.
  for (const char* u : {compilacion::URL_1, compilacion::URL_2})
    if (*u) a.direcciones.emplace_back(u);
  if (a.direcciones.empty() || !*compilacion::CLAVE)
    return fallo(std::string("Esta versión no tiene configurado dónde buscar actualizaciones."));
  auto clave = base64_leer(compilacion::CLAVE);
  // An Ed25519 public key is 32 bytes; a key of another length stops the updater from being built
  // at all.
  if (!clave || clave->size() != 32) return fallo(std::string("La clave de las actualizaciones de esta versión no es válida."));
  a.clave_publica = std::move(*clave);
  a.version_actual = compilacion::VERSION;
  a.plataforma = compilacion::WINDOWS ? "windows-x86_64" : "linux-x86_64";
  auto local = plataforma::dir_datos_locales();
  if (!local) return fallo(std::move(local.error()));
  a.carpeta = *local / "actualizacion";
  return a;
}

Arranque arranque_pasivo(const std::filesystem::path& instalador) {
  const std::string ruta = plataforma::ruta_a_texto(instalador);
  std::string ext = plataforma::ruta_a_texto(instalador.extension());
  // Lowercased only for the comparison, so "Setup.MSI" also goes through msiexec; the path handed
  // over keeps its own case.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".msi") return {"msiexec.exe", {"/i", ruta, "/passive", "/norestart"}};
  return {ruta, {"/passive"}};
}

// The first valid manifest settles the check, even when it offers nothing newer; the next endpoint
// is asked only after a failure. When all of them fail, the manifest and download remembered from
// an earlier check stay as they were.
Resultado<std::optional<Actualizacion>> Actualizador::buscar() {
  std::vector<std::string> fallas;
  for (const auto& direccion : ajustes_.direcciones) {
    plataforma::PedidoHttps p;
    p.url = direccion;
    p.cabeceras = {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}, {"Accept", "application/json"}};
    p.maximo_bytes = MAXIMO_MANIFIESTO;
    p.plazo = ajustes_.plazo_manifiesto;
    p.certificados = ajustes_.certificados;
    auto cuerpo = plataforma::https_obtener(p);
    if (!cuerpo) {
      fallas.push_back(std::move(cuerpo.error()));
      continue;
    }
    auto m = manifiesto_leer(*cuerpo, ajustes_.plataforma);
    if (!m) {
      fallas.push_back(m.error() + " (" + direccion + ")");
      continue;
    }
    const auto orden = comparar_versiones(m->version, ajustes_.version_actual);
    std::lock_guard l(m_);
    // A new answer drops the earlier download, so an install cannot pair an old file with the
    // signature of another manifest.
    descargado_.reset();
    if (!orden || *orden <= 0) {
      encontrado_.reset();
      return std::optional<Actualizacion>{};
    }
    // The page's copy is made first, because the next line moves the manifest's texts away.
    Actualizacion a{ajustes_.version_actual, m->version, m->fecha, m->notas};
    encontrado_ = std::move(*m);
    return std::optional<Actualizacion>(std::move(a));
  }
  // No failures at this point means that the loop had no endpoint to ask.
  if (fallas.empty()) return fallo(std::string("Esta versión no tiene configurado dónde buscar actualizaciones."));
  std::string texto = "No se pudo buscar la actualización: ";
  for (std::size_t i = 0; i < fallas.size(); ++i) texto += (i ? " / " : "") + fallas[i];
  return fallo(std::move(texto));
}

namespace {

constexpr std::string_view FIRMA_MALA =
    "La firma de la actualización no es válida: no se instaló nada. Probá de nuevo más tarde.";

// The query and fragment are cut first, so "app.MSI?x=1" gives ".msi". The result is one of two
// fixed texts, so nothing from the address itself gets into the file name.
std::string extension_instalador(const std::string& url) {
  std::string ruta = url.substr(0, url.find_first_of("?#"));
  std::transform(ruta.begin(), ruta.end(), ruta.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ruta.ends_with(".msi") ? ".msi" : ".exe";
}

}  // namespace

// Works on a copy of the found manifest, so the lock is free during the transfer. The installer
// stays in memory until its signature is verified; a bad one is never written to disk.
Resultado<void> Actualizador::descargar(const Progreso& progreso) {
  std::optional<Manifiesto> m;
  {
    std::lock_guard l(m_);
    m = encontrado_;
  }
  if (!m) return fallo(std::string("No hay ninguna actualización para descargar. Buscá de nuevo."));

  std::uint64_t total = 0, juntado = 0;
  plataforma::PedidoHttps p;
  p.url = m->url;
  p.maximo_bytes = ajustes_.maximo_instalador;
  p.plazo = ajustes_.plazo_instalador;
  p.certificados = ajustes_.certificados;
  p.al_empezar = [&](std::optional<std::uint64_t> largo) {
    // Zero stands for an unknown length and makes the batch fall back to its 256 KiB floor.
    total = largo.value_or(0);
    if (progreso) progreso(Json{{"evento", "Started"}, {"contentLength", largo ? Json(*largo) : Json(nullptr)}});
  };
  // Pieces are told in batches (about 1% of the file, or 256 KiB when the
  // length is unknown), so a large installer does not flood the page.
  const auto lote = [&] { return std::max<std::uint64_t>(total / 100, 256 * 1024); };
  p.al_trozo = [&](std::size_t n) {
    juntado += n;
    // For 100,000,000 bytes a batch is 1,000,000. For 10,000,000 bytes 1% is only 100,000, so the
    // floor of 262,144 applies.
    if (juntado >= lote() && progreso) {
      progreso(Json{{"evento", "Progress"}, {"chunkLength", juntado}});
      juntado = 0;
    }
  };
  auto cuerpo = plataforma::https_obtener(p);
  if (!cuerpo) return fallo(std::move(cuerpo.error()));
  // Sends the rest that did not fill a batch, so the chunk lengths add up to all the bytes
  // counted.
  if (juntado > 0 && progreso) progreso(Json{{"evento", "Progress"}, {"chunkLength", juntado}});
  if (!plataforma::ed25519_valida(*cuerpo, m->firma, ajustes_.clave_publica)) {
    registro_escribir("ERROR", "actualizacion", "firma inválida del instalador de la versión " + m->version);
    return fallo(std::string(FIRMA_MALA));
  }
  std::error_code ec;
  std::filesystem::create_directories(ajustes_.carpeta, ec);
  if (ec) return fallo("No se pudo guardar la actualización: " + plataforma::descripcion_error(ec));
  // The name comes from the checked version only, never from the address.
  const auto destino = ajustes_.carpeta / ("instalador-" + m->version + extension_instalador(m->url));
  if (auto r = plataforma::escribir_atomico(destino, *cuerpo); !r)
    return fallo("No se pudo guardar la actualización: " + r.error());
  // Only the owner keeps rights. The execute right is needed on Linux, where the file is started
  // directly.
  std::filesystem::permissions(destino, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  if (progreso) progreso(Json{{"evento", "Finished"}});
  std::lock_guard l(m_);
  // Another check may have replaced or cleared the manifest during the transfer, so the path is
  // remembered only if the version still matches.
  if (encontrado_ && encontrado_->version == m->version) descargado_ = destino;
  return {};
}

Resultado<void> Actualizador::instalar() {
  std::optional<Manifiesto> m;
  std::optional<std::filesystem::path> ruta;
  {
    // Both values are copied under one lock, so the signature and the path belong to the same
    // moment.
    std::lock_guard l(m_);
    m = encontrado_;
    ruta = descargado_;
  }
  if (!m || !ruta) return fallo(std::string("Primero hay que descargar la actualización."));
  // The file is checked again: it sat on disk since the download.
  auto bytes = plataforma::leer_archivo(*ruta);
  if (!bytes) return fallo("No se pudo leer la actualización descargada: " + bytes.error());
  if (!plataforma::ed25519_valida(*bytes, m->firma, ajustes_.clave_publica)) {
    std::error_code ec;
    // The changed file is deleted and its path forgotten, so the next install asks for a download.
    // The manifest stays, so that download needs no new check.
    std::filesystem::remove(*ruta, ec);
    std::lock_guard l(m_);
    descargado_.reset();
    registro_escribir("ERROR", "actualizacion", "el instalador guardado de la versión " + m->version + " cambió en el disco");
    return fallo(std::string(FIRMA_MALA));
  }
  const Arranque a = arranque_pasivo(*ruta);
  if (auto r = plataforma::lanzar_sin_esperar(a.programa, a.argumentos); !r)
    return fallo("No se pudo abrir el instalador: " + r.error());
  registro_escribir("INFO", "actualizacion", "instalador de la versión " + m->version + " abierto");
  return {};
}

}  // namespace lumo::actualizacion
