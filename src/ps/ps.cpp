// The PowerShell runner.
#include "ps/ps.hpp"

#include "plataforma/texto.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

#include "plataforma/archivos.hpp"
#include "plataforma/entorno.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/proceso.hpp"
#include "ps/scripts.hpp"
#include "registro/registro.hpp"

namespace lumo {
namespace {

constexpr std::string_view TRAMPA =
    "catch { [pscustomobject]@{ __error = $_.Exception.Message } | ConvertTo-Json -Compress }";

// Reads all of standard input as UTF-8 and runs it as one script block.
constexpr std::string_view LECTOR =
    "$t = (New-Object IO.StreamReader([Console]::OpenStandardInput(), [Text.Encoding]::UTF8)).ReadToEnd(); "
    "& ([scriptblock]::Create($t))";

// Deeper answers than this are refused before parsing; no stored script
// answers more than a few levels.
constexpr int MAX_ANIDAMIENTO = 256;

// Nesting depth of a JSON text, not counting brackets inside strings.
int anidamiento(std::string_view t) {
  int nivel = 0, maximo = 0;
  bool en_texto = false, escape = false;
  for (char c : t) {
    if (en_texto) {
      if (escape) escape = false;
      else if (c == '\\') escape = true;
      else if (c == '"') en_texto = false;
    } else if (c == '"') en_texto = true;
    else if (c == '[' || c == '{') maximo = std::max(maximo, ++nivel);
    else if (c == ']' || c == '}') --nivel;
  }
  return maximo;
}

}  // namespace

Resultado<Json> ps_leer_respuesta(std::string_view bytes) {
  std::string texto = plataforma::utf8_reparar(bytes);
  auto inicio = texto.find_first_of("[{");
  if (inicio == std::string::npos) return fallo("Windows no devolvió respuesta.");
  std::string_view json = plataforma::recortar(std::string_view(texto).substr(inicio));
  if (anidamiento(json) > MAX_ANIDAMIENTO)
    return fallo("Respuesta inesperada de Windows: la respuesta tiene más de " + std::to_string(MAX_ANIDAMIENTO) +
                 " niveles de anidamiento.");
  // The reader would stop at a NUL byte as if the text ended there.
  if (json.find('\0') != std::string_view::npos)
    return fallo("Respuesta inesperada de Windows: la respuesta tiene un carácter nulo.");
  Json valor;
  try {
    valor = Json::parse(json);  // exactly one value: anything after it is an error
  } catch (const Json::exception& e) {
    // The reader's message quotes the bytes it last read, which can end
    // inside a character.
    return fallo(plataforma::utf8_reparar(std::string("Respuesta inesperada de Windows: ") + e.what()));
  }
  if (valor.is_object())
    if (auto it = valor.find("__error"); it != valor.end() && it->is_string()) return fallo(it->get<std::string>());
  return valor;
}

namespace {

std::string_view solo_archivo(std::string_view ruta) {
  auto barra = ruta.find_last_of("/\\");
  return barra == std::string_view::npos ? ruta : ruta.substr(barra + 1);
}

// FNV-1a, 64 bits: names a recorded text by its content.
std::uint64_t huella(std::string_view t) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : t) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// With LUMO_GUIONES_ENVIADOS set, keeps the text sent in that folder, once per
// distinct text. Concurrent test programs may record the same text: each
// writes a temporary file and renames it, so a reader never sees half of one.
void grabar_enviado(std::string_view texto) {
  // Read on every run (next to starting a process it costs nothing), so a
  // test can point it elsewhere for a while.
  const std::optional<std::string> carpeta = plataforma::entorno_leer("LUMO_GUIONES_ENVIADOS");
  if (!carpeta || carpeta->empty()) return;
  char nombre[64];
  std::snprintf(nombre, sizeof nombre, "%016llx-%zu.ps1", static_cast<unsigned long long>(huella(texto)),
                texto.size());
  std::filesystem::path destino = std::filesystem::path(*carpeta) / nombre;
  std::error_code ec;
  if (std::filesystem::exists(destino, ec)) return;
  if (auto r = plataforma::escribir_atomico(destino, texto); !r)
    std::fprintf(stderr, "No se pudo grabar el script enviado en %s: %s\n", destino.string().c_str(),
                 r.error().c_str());
}

Resultado<Json> correr(std::string_view script, std::chrono::milliseconds plazo, const std::optional<Json>& arg) {
  plataforma::Orden orden;
  orden.programa = plataforma::programa_powershell();
  orden.argumentos = {"-NoProfile", "-NonInteractive", "-Command", std::string(LECTOR)};
  orden.entorno_extra = {{"PSExecutionPolicyPreference", "RemoteSigned"}};
  if (arg) orden.entorno_extra.emplace_back("LUMO_ARG", arg->dump(-1, ' ', false, Json::error_handler_t::replace));
  orden.entrada = ps_texto_completo(script);
  orden.plazo = plazo;
  grabar_enviado(orden.entrada);

  auto salida = plataforma::ejecutar(orden);
  if (!salida) {
    using E = plataforma::FalloProceso::Etapa;
    const auto& f = salida.error();
    if (f.etapa == E::plazo) return fallo(ps_texto_plazo(plazo));
    return fallo((f.etapa == E::escritura ? "No se pudo preparar la consulta: " : "No se pudo abrir PowerShell: ") +
                 f.descripcion);
  }
  return ps_leer_respuesta(salida->salida);
}

}  // namespace

std::string_view ps_prologo() {
  // The stored text begins with its "# lumo-script" line; the prologue is
  // what follows it (it begins and ends with a line feed).
  static const std::string_view prologo = [] {
    std::string_view t = scripts::ps::prologo.texto;
    return t.substr(t.find('\n') + 1);
  }();
  return prologo;
}

std::string ps_texto_completo(std::string_view script) {
  std::string t;
  t.reserve(ps_prologo().size() + script.size() + TRAMPA.size() + 16);
  t += ps_prologo();
  t += "\ntry {\n";
  t += script;
  t += "\n} ";
  t += TRAMPA;
  return t;
}

std::string ps_texto_plazo(std::chrono::milliseconds plazo) {
  // Whole seconds, or tenths with a decimal comma below a minute.
  long long ms = plazo.count();
  std::string n = std::to_string(ms / 1000);
  if (ms % 1000 != 0 && ms < 60000) n += "," + std::to_string((ms % 1000) / 100);
  return "Windows no respondió a tiempo (pasaron " + n + " s); se canceló la operación.";
}

Resultado<Json> ps_ejecutar_con_plazo(std::string_view script, std::chrono::milliseconds plazo,
                                      const std::optional<Json>& arg, std::source_location donde) {
  auto r = correr(script, plazo, arg);
  if (!r) {
    std::string origen = "ps (" + std::string(solo_archivo(donde.file_name())) + ":" + std::to_string(donde.line()) + ")";
    registro_escribir("ERROR", origen, r.error());
  }
  return r;
}

Resultado<Json> ps_ejecutar(std::string_view script, const std::optional<Json>& arg, std::source_location donde) {
  return ps_ejecutar_con_plazo(script, ps::PLAZO_PREDETERMINADO, arg, donde);
}

Resultado<Json> ps_ejecutar(const ps::Script& script, const std::optional<Json>& arg, std::source_location donde) {
  return ps_ejecutar_con_plazo(script.texto, script.plazo, arg, donde);
}

namespace {

// One run waiting on its own thread; the caller's handler gets the answer on
// its own executor.
template <class Manejador>
struct Corrida {
  std::string script;
  std::chrono::milliseconds plazo;
  std::optional<Json> arg;
  std::source_location donde;
  Manejador manejador;
};

void responder(auto& corrida, Resultado<Json> r) {
  auto ejecutor = asio::get_associated_executor(corrida.manejador);
  asio::post(ejecutor, [m = std::move(corrida.manejador), r = std::move(r)]() mutable { m(std::move(r)); });
}

}  // namespace

tareas::Tarea<Resultado<Json>> ps_ejecutar_async_con_plazo(std::string script, std::chrono::milliseconds plazo,
                                                           std::optional<Json> arg, std::source_location donde) {
  // Named, not a temporary inside the co_await (g++ 12 would destroy its
  // captures twice; see tareas::bloqueante).
  auto iniciar = [&](auto manejador) {
    using M = decltype(manejador);
    auto corrida = std::make_shared<Corrida<M>>(
        Corrida<M>{std::move(script), plazo, std::move(arg), donde, std::move(manejador)});
    try {
      plataforma::hilo_lanzar("ps", [corrida] {
        Resultado<Json> r = fallo("El trabajo en segundo plano falló sin detalle.");
        try {
          r = ps_ejecutar_con_plazo(corrida->script, corrida->plazo, corrida->arg, corrida->donde);
        } catch (...) {
          r = fallo(tareas::texto_fallo_trabajo(std::current_exception()));
        }
        responder(*corrida, std::move(r));
      });
    } catch (...) {
      // No thread for it: the runtime's description, not logged.
      responder(*corrida, fallo(tareas::texto_fallo_trabajo(std::current_exception())));
    }
  };
  co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(Resultado<Json>)>(
      std::move(iniciar), asio::use_awaitable);
}

tareas::Tarea<Resultado<Json>> ps_ejecutar_async(std::string script, std::optional<Json> arg,
                                                 std::source_location donde) {
  return ps_ejecutar_async_con_plazo(std::move(script), ps::PLAZO_PREDETERMINADO, std::move(arg), donde);
}

tareas::Tarea<Resultado<Json>> ps_ejecutar_async(const ps::Script& script, std::optional<Json> arg,
                                                 std::source_location donde) {
  return ps_ejecutar_async_con_plazo(std::string(script.texto), script.plazo, std::move(arg), donde);
}

bool ps_es_admin() {
  // 0 empty, 1 false, 2 true. Concurrent first calls may each run the
  // script; the first stored answer wins.
  static std::atomic<int> cache{0};
  if (int v = cache.load(); v != 0) return v == 2;
  auto r = ps_ejecutar(scripts::ps::es_admin);
  if (!r || !r->is_object()) return false;
  auto it = r->find("admin");
  if (it == r->end() || !it->is_boolean()) return false;
  int esperado = 0;
  cache.compare_exchange_strong(esperado, it->get<bool>() ? 2 : 1);
  return cache.load() == 2;
}

}  // namespace lumo
