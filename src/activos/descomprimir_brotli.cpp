// Decoding with libbrotlidec, as a stream: the stored size is not kept.
#include <brotli/decode.h>

#include <memory>

#include "activos/activos.hpp"

namespace lumo {

// Decodes through a 64 KiB buffer and appends each round's output; the unique_ptr frees the
// decoder on every return path.
Resultado<std::string> activo_descomprimir(const Activo& activo) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> estado(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!estado) return fallo("No se pudo preparar la descompresión de " + std::string(activo.ruta) + ".");
  std::string salida;
  auto* entrada = reinterpret_cast<const uint8_t*>(activo.comprimido.data());
  size_t quedan_entrada = activo.comprimido.size();
  uint8_t bloque[1 << 16];
  for (;;) {
    uint8_t* siguiente = bloque;
    size_t libres = sizeof bloque;
    auto r = BrotliDecoderDecompressStream(estado.get(), &quedan_entrada, &entrada, &libres, &siguiente, nullptr);
    // The decoder lowers libres by what it wrote: with 60000 of the 65536 bytes still free, 5536
    // are appended.
    salida.append(reinterpret_cast<const char*>(bloque), sizeof bloque - libres);
    if (r == BROTLI_DECODER_RESULT_SUCCESS) {
      // The entry must hold exactly one stream, so bytes left after its end are an error.
      if (quedan_entrada != 0) return fallo("El archivo " + std::string(activo.ruta) + " guardado tiene datos de más.");
      return salida;
    }
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // The whole entry is offered from the first call, so a wish for more input means the stream
    // ends early.
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT)
      return fallo("El archivo " + std::string(activo.ruta) + " guardado está cortado.");
    return fallo("No se pudo descomprimir " + std::string(activo.ruta) + ": " +
                 BrotliDecoderErrorString(BrotliDecoderGetErrorCode(estado.get())));
  }
}

}  // namespace lumo
