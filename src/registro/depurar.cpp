// Scrubbing of log messages. Users send their log files when something fails,
// so anything that looks like a secret or an e-mail address is replaced before
// a line is written.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plataforma/texto.hpp"
#include "registro/plegar.hpp"
#include "registro/registro.hpp"

namespace lumo {
namespace {

constexpr std::string_view OCULTO = "[oculto]";
constexpr std::string_view MAIL = "[mail]";
constexpr std::string_view SALTO = " \xE2\x8F\x8E ";  // " ⏎ "
constexpr std::size_t MAX_CARACTERES = 2000;

// Key prefixes of the hosted backend: secret keys and publishable keys.
constexpr std::array<std::string_view, 2> PREFIJOS_CLAVE_BACKEND = {"sb_secret_", "sb_publishable_"};

// Every JSON Web Token begins with the Base64 form of `{"`.
constexpr std::string_view PREFIJO_JWT = "eyJ";

bool es_envoltorio(char c) {
  return std::string_view("\"'(),;:[]{}<>").find(c) != std::string_view::npos;
}

bool es_ascii_digito(char c) { return c >= '0' && c <= '9'; }
bool es_ascii_letra(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A GUID shape: 8-4-4-4-12 characters between hyphens, whatever they are.
bool forma_guid(std::string_view n) {
  if (plataforma::utf8_largo(n) != 36) return false;
  constexpr std::array<std::size_t, 5> largos = {8, 4, 4, 4, 12};
  std::size_t grupo = 0, inicio = 0;
  for (std::size_t i = 0; i <= n.size(); ++i) {
    if (i == n.size() || n[i] == '-') {
      if (grupo >= largos.size() || plataforma::utf8_largo(n.substr(inicio, i - inicio)) != largos[grupo])
        return false;
      ++grupo;
      inicio = i + 1;
    }
  }
  return grupo == largos.size();
}

bool parece_secreto(std::string_view n) {
  if (forma_guid(n)) return false;
  if (n.starts_with(PREFIJO_JWT)) return true;
  for (auto p : PREFIJOS_CLAVE_BACKEND)
    if (n.starts_with(p)) return true;
  // A long key-like token that holds a digit.
  if (n.size() < 32) return false;
  bool digito = false;
  for (char c : n) {
    if (es_ascii_digito(c)) {
      digito = true;
    } else if (!es_ascii_letra(c) && std::string_view("+/=_-.").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return digito;
}

bool parece_mail(std::string_view n) {
  auto arroba = n.find('@');
  return arroba != std::string_view::npos && arroba != 0 && n.find('.', arroba + 1) != std::string_view::npos;
}

std::string depurar_palabra(std::string_view palabra) {
  std::size_t a = 0, b = palabra.size();
  while (a < b && es_envoltorio(palabra[a])) ++a;
  while (b > a && es_envoltorio(palabra[b - 1])) --b;
  std::string_view nucleo = palabra.substr(a, b - a);
  std::string_view reemplazo;
  if (nucleo.empty()) return std::string(palabra);
  if (parece_secreto(nucleo)) {
    reemplazo = OCULTO;
  } else if (parece_mail(nucleo)) {
    reemplazo = MAIL;
  } else {
    return std::string(palabra);
  }
  std::string r(palabra.substr(0, a));
  r += reemplazo;
  r += palabra.substr(b);
  return r;
}

std::string reglas_de_palabra(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  std::size_t inicio = 0;
  for (;;) {
    auto fin = texto.find(' ', inicio);
    r += depurar_palabra(texto.substr(inicio, fin == std::string_view::npos ? std::string_view::npos : fin - inicio));
    if (fin == std::string_view::npos) break;
    r += ' ';
    inicio = fin + 1;
  }
  return r;
}

// Decodes the scalar value at `i` (well-formed UTF-8) and its length.
char32_t leer_caracter(std::string_view t, std::size_t i, std::size_t& largo) {
  auto u = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(t[k])); };
  char32_t c = u(i);
  if (c < 0x80) { largo = 1; return c; }
  if (c < 0xE0 && i + 1 < t.size()) { largo = 2; return ((c & 0x1F) << 6) | (u(i + 1) & 0x3F); }
  if (c < 0xF0 && i + 2 < t.size()) {
    largo = 3;
    return ((c & 0x0F) << 12) | ((u(i + 1) & 0x3F) << 6) | (u(i + 2) & 0x3F);
  }
  if (i + 3 < t.size()) {
    largo = 4;
    return ((c & 0x07) << 18) | ((u(i + 1) & 0x3F) << 12) | ((u(i + 2) & 0x3F) << 6) | (u(i + 3) & 0x3F);
  }
  largo = 1;
  return c;
}

// Unicode White_Space.
bool es_blanco(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// A copy of the same byte length in which ASCII letters and Ñ are lower case,
// so that positions found in it hold in the original.
std::string minusculas_mismo_largo(std::string_view t) {
  std::string r(t);
  for (std::size_t i = 0; i < r.size(); ++i) {
    char c = r[i];
    if (c >= 'A' && c <= 'Z') r[i] = static_cast<char>(c - 'A' + 'a');
    if (c == '\xC3' && i + 1 < r.size() && r[i + 1] == '\x91') r[i + 1] = '\xB1';  // Ñ -> ñ
  }
  return r;
}

// "password=valor": the value up to white space, a double quote or "&".
// The key names are matched in any letter case; "Bearer " exactly as written.
void reglas_de_prefijo(std::string& texto) {
  struct Prefijo {
    std::string_view texto;
    bool sin_mayusculas;
  };
  constexpr std::array<Prefijo, 6> prefijos = {{{"Bearer ", false},
                                                {"bearer ", false},
                                                {"password=", true},
                                                {"contrase\xC3\xB1" "a=", true},
                                                {"token=", true},
                                                {"apikey=", true}}};
  for (const auto& p : prefijos) {
    // Each pass copies the text once; matches are found in a lower-case copy
    // of the same byte length, so positions hold in both.
    std::string base = p.sin_mayusculas ? minusculas_mismo_largo(texto) : std::string();
    std::string_view donde = p.sin_mayusculas ? std::string_view(base) : std::string_view(texto);
    std::string salida;
    salida.reserve(texto.size());
    std::size_t copiado = 0, desde = 0;
    for (;;) {
      auto pos = donde.find(p.texto, desde);
      if (pos == std::string_view::npos) break;
      std::size_t inicio = pos + p.texto.size();
      std::size_t fin = inicio;
      while (fin < texto.size()) {
        std::size_t largo = 1;
        char32_t c = leer_caracter(texto, fin, largo);
        if (es_blanco(c) || c == U'"' || c == U'&') break;
        fin += largo;
      }
      std::string_view valor = std::string_view(texto).substr(inicio, fin - inicio);
      if (valor.empty()) {
        desde = inicio;
      } else {
        // "[oculto]" stays; anything else becomes it. The search goes on behind.
        salida.append(texto, copiado, inicio - copiado);
        salida += OCULTO;
        copiado = desde = fin;
      }
    }
    salida.append(texto, copiado, std::string::npos);
    texto = std::move(salida);
  }
}

// For every position, where a JSON string open before it ends: the first
// double quote at or after it that no backslash escapes. A quote's escape does
// not depend on where its string began (the run of backslashes before it lies
// inside the string), so one pass from the right answers every start.
std::vector<std::size_t> cierres_de_cadena(std::string_view t) {
  std::vector<std::size_t> cierre(t.size() + 1, std::string_view::npos);
  std::vector<bool> escapada(t.size(), false);
  for (std::size_t k = 0, barras = 0; k < t.size(); ++k) {
    if (t[k] == '"') escapada[k] = barras % 2 == 1;
    barras = t[k] == '\\' ? barras + 1 : 0;
  }
  for (std::size_t k = t.size(); k-- > 0;)
    cierre[k] = t[k] == '"' && !escapada[k] ? k : cierre[k + 1];
  return cierre;
}

// JSON members whose key ends in one of the secret names ("password",
// "access_token", "apiKey"...): the text value becomes "[oculto]". Members are
// found by their own shape (name, quote, colon, quote), wherever they stand:
// a stray quote earlier in the message cannot shift them out of sight. Values
// that overlap are hidden together.
void reglas_json(std::string& texto) {
  constexpr std::array<std::string_view, 4> claves = {"password", "contrase\xC3\xB1" "a", "token", "apikey"};
  const std::string minus = minusculas_mismo_largo(texto);
  auto saltar_blancos = [&](std::size_t k) {
    while (k < texto.size() && (texto[k] == ' ' || texto[k] == '\t')) ++k;
    return k;
  };
  std::vector<std::pair<std::size_t, std::size_t>> ocultar;  // [desde, hasta) of each value
  std::vector<std::size_t> cierre;
  for (auto c : claves) {
    for (std::size_t pos = minus.find(c); pos != std::string::npos; pos = minus.find(c, pos + 1)) {
      std::size_t k = pos + c.size();
      if (k >= texto.size() || texto[k] != '"') continue;
      k = saltar_blancos(k + 1);
      if (k >= texto.size() || texto[k] != ':') continue;
      k = saltar_blancos(k + 1);
      if (k >= texto.size() || texto[k] != '"') continue;
      if (cierre.empty()) cierre = cierres_de_cadena(texto);
      std::size_t fin = cierre[k + 1];
      if (fin == std::string::npos) fin = texto.size();  // unclosed: hide to the end
      if (fin > k + 1) ocultar.emplace_back(k + 1, fin);
    }
  }
  if (ocultar.empty()) return;
  std::sort(ocultar.begin(), ocultar.end());
  std::string salida;
  salida.reserve(texto.size());
  std::size_t copiado = 0;
  for (std::size_t i = 0; i < ocultar.size();) {
    auto [desde, hasta] = ocultar[i];
    for (++i; i < ocultar.size() && ocultar[i].first <= hasta; ++i) hasta = std::max(hasta, ocultar[i].second);
    salida.append(texto, copiado, desde - copiado);
    salida += OCULTO;
    copiado = hasta;
  }
  salida.append(texto, copiado, std::string::npos);
  texto = std::move(salida);
}

}  // namespace

namespace detalle {

std::string plegar_saltos(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const auto c = static_cast<unsigned char>(texto[i]);
    const auto sig = [&](std::size_t k) { return i + k < texto.size() ? static_cast<unsigned char>(texto[i + k]) : 0; };
    if (c == '\r' && sig(1) == '\n') continue;  // CRLF is one break
    if (c == '\n' || c == '\r' || c == 0x0B || c == 0x0C) {
      r += SALTO;
    } else if (c == 0xC2 && sig(1) == 0x85) {  // NEL
      r += SALTO;
      ++i;
    } else if (c == 0xE2 && sig(1) == 0x80 && (sig(2) == 0xA8 || sig(2) == 0xA9)) {  // U+2028, U+2029
      r += SALTO;
      i += 2;
    } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
      // Other control characters (NUL from a page, escape sequences) become
      // their visible picture, U+2400 + code ("␀", "␛"; DEL is "␡").
      r += "\xE2\x90";
      r += static_cast<char>(c == 0x7F ? 0xA1 : 0x80 + c);
    } else {
      r += texto[i];
    }
  }
  return r;
}

}  // namespace detalle

std::string registro_depurar(std::string_view mensaje) {
  std::string texto = detalle::plegar_saltos(plataforma::utf8_reparar(mensaje));
  texto = reglas_de_palabra(texto);
  reglas_de_prefijo(texto);
  reglas_json(texto);
  if (plataforma::utf8_largo(texto) > MAX_CARACTERES) {
    texto.resize(plataforma::utf8_bytes_de(texto, MAX_CARACTERES));
    texto += "\xE2\x80\xA6";  // "…"
  }
  return texto;
}

}  // namespace lumo
