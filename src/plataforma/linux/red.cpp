// HTTPS through libcurl: https only (also on redirects), peer and host name
// verified, a cap on the body and a deadline on the whole transfer.
#include <curl/curl.h>

#include <mutex>

#include "plataforma/red.hpp"

namespace lumo::plataforma {
namespace {

// https_obtener sets up one curl handle per call, runs it to the end on the calling thread and
// returns the body as a string. While curl_easy_perform runs, libcurl passes each block to
// al_escribir, which gathers it in a Transferencia on the caller's stack. The callback can only
// stop the transfer by returning a short count, so it leaves the reason in excedida or
// fallo_llamada, and https_obtener checks those before curl's own result.
struct Transferencia {
  const PedidoHttps* pedido;
  CURL* curl;
  std::string cuerpo;
  bool empezada = false;
  bool excedida = false;
  std::string fallo_llamada;
};

std::size_t al_escribir(char* datos, std::size_t, std::size_t n, void* usuario) {
  auto& t = *static_cast<Transferencia*>(usuario);
  // Exceptions must not unwind through libcurl's C frames, so one thrown by a callback or by
  // append becomes text plus a return of 0.
  try {
    if (!t.empezada) {
      t.empezada = true;
      curl_off_t largo = -1;
      if (t.pedido->al_empezar) {
        // Stays empty when libcurl knows no length (it reports -1), so al_empezar can tell an
        // unknown size from zero.
        std::optional<std::uint64_t> total;
        if (curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &largo) == CURLE_OK && largo >= 0)
          total = static_cast<std::uint64_t>(largo);
        t.pedido->al_empezar(total);
      }
    }
    // Tested before appending, so cuerpo never passes the cap: with a maximum of 10 and 8 bytes
    // held, a block of 2 is kept and one of 3 is refused.
    if (t.cuerpo.size() + n > t.pedido->maximo_bytes) {
      t.excedida = true;
      return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    t.cuerpo.append(datos, n);
    if (t.pedido->al_trozo) t.pedido->al_trozo(n);
    return n;
  } catch (const std::exception& e) {
    t.fallo_llamada = e.what();
    return 0;
  } catch (...) {
    t.fallo_llamada = "error inesperado";
    return 0;
  }
}

void iniciar_una_vez() {
  static std::once_flag una;
  std::call_once(una, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

Resultado<std::string> https_obtener(const PedidoHttps& pedido) {
  if (!es_url_https(pedido.url)) return fallo("Solo se descargan direcciones https: " + pedido.url);
  iniciar_una_vez();
  CURL* curl = curl_easy_init();
  if (!curl) return fallo(std::string("No se pudo preparar la descarga."));
  curl_slist* cabeceras = nullptr;
  for (const auto& [k, v] : pedido.cabeceras) cabeceras = curl_slist_append(cabeceras, (k + ": " + v).c_str());
  Transferencia t{&pedido, curl, {}, false, false, {}};
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, pedido.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!pedido.certificados.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, pedido.certificados.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cabeceras);
  // Keeps libcurl from using signals for timeouts, which matters when several threads run.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(pedido.plazo.count()));
  // Connecting gets at most 10 s of the deadline: 30000 ms gives 10000, 4000 ms stays 4000.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min<long long>(pedido.plazo.count(), 10000)));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, al_escribir);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "OmbrevaleLumo");
  const CURLcode r = curl_easy_perform(curl);
  long estado = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &estado);
  // libcurl does not copy the header list, so it is freed only after the transfer.
  curl_slist_free_all(cabeceras);
  curl_easy_cleanup(curl);
  if (t.excedida) return fallo("La respuesta de " + pedido.url + " es más grande de lo esperado.");
  if (!t.fallo_llamada.empty()) return fallo("La descarga de " + pedido.url + " falló: " + t.fallo_llamada);
  if (r != CURLE_OK) {
    const std::string detalle = error[0] ? std::string(error) : std::string(curl_easy_strerror(r));
    return fallo("No se pudo descargar " + pedido.url + ": " + detalle);
  }
  // An HTTP error such as 404 is still CURLE_OK here, so its body was gathered and the callbacks
  // ran before it is dropped.
  if (estado < 200 || estado > 299) return fallo(pedido.url + " respondió " + std::to_string(estado) + ".");
  return std::move(t.cuerpo);
}

}  // namespace lumo::plataforma
