// Decoding with zlib (the Windows build: MinGW has zlib, not brotli), as a
// stream: the stored size is not kept.
#include <zlib.h>

#include "activos/activos.hpp"

namespace lumo {

Resultado<std::string> activo_descomprimir(const Activo& activo) {
  const std::string ruta(activo.ruta);
  // Zeroed fields make zlib use its default allocator; after inflateInit succeeds, each way out
  // must call inflateEnd.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return fallo("No se pudo preparar la descompresión de " + ruta + ".");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(activo.comprimido.data()));
  z.avail_in = static_cast<uInt>(activo.comprimido.size());
  std::string salida;
  unsigned char bloque[1 << 16];
  for (;;) {
    z.next_out = bloque;
    z.avail_out = sizeof bloque;
    const int r = inflate(&z, Z_NO_FLUSH);
    salida.append(reinterpret_cast<const char*>(bloque), sizeof bloque - z.avail_out);
    if (r == Z_STREAM_END) {
      const bool de_mas = z.avail_in != 0;
      inflateEnd(&z);
      if (de_mas) return fallo("El archivo " + ruta + " guardado tiene datos de más.");
      return salida;
    }
    // Z_OK means progress without reaching the end, so the next round starts with an empty buffer.
    if (r == Z_OK) continue;
    // msg can be null, hence the fixed text.
    const std::string motivo = z.msg ? z.msg : "datos inválidos";
    inflateEnd(&z);
    // Output space is renewed every round, so no progress here means that the input ran out before
    // the stream ended.
    if (r == Z_BUF_ERROR) return fallo("El archivo " + ruta + " guardado está cortado.");
    return fallo("No se pudo descomprimir " + ruta + ": " + motivo);
  }
}

}  // namespace lumo
