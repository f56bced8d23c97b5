// Where the game servers of Valve's relay network are: the first three octets
// of a server's IPv4 address in dotted decimal, its city and its country.
// Looked up by exact text, first match wins.
#pragma once
#include <optional>
#include <string_view>

namespace lumo {

// The views own no text. Those in the table point to string literals, which last for the whole
// run, so a copied entry stays valid.
struct RegionServidor {
  std::string_view prefijo, ciudad, pais;
};

// Each key must be written exactly as std::to_string joins the octets: no leading zeros, no final
// dot. A key in another form would never match. Several prefixes may share a city, but a repeated
// prefix would hide the later entry.
inline constexpr RegionServidor REGION_SERVIDOR[] = {
    {"101.206.160", "Chengdu", "China"},
    {"103.10.124", "Singapur", "Singapur"},
    {"103.10.125", "Sídney", "Australia"},
    {"103.28.54", "Hong Kong", "China"},
    {"111.206.90", "Pekín", "China"},
    {"112.45.45", "Chengdu", "China"},
    {"114.113.213", "Pekín", "China"},
    {"117.185.19", "Shanghái", "China"},
    {"118.123.224", "Chengdu", "China"},
    {"120.233.106", "Cantón", "China"},
    {"140.206.227", "Shanghái", "China"},
    {"146.66.152", "Seúl", "Corea del Sur"},
    {"146.66.155", "Viena", "Austria"},
    {"152.233.52", "Viena", "Austria"},
    {"155.133.224", "Bombay", "India"},
    {"155.133.225", "Chennai", "India"},
    {"155.133.226", "Fráncfort", "Alemania"},
    {"155.133.227", "São Paulo", "Brasil"},
    {"155.133.230", "Varsovia", "Polonia"},
    {"155.133.238", "Johannesburgo", "Sudáfrica"},
    {"155.133.244", "Lima", "Perú"},
    {"155.133.246", "Madrid", "España"},
    {"155.133.248", "Ámsterdam", "Países Bajos"},
    {"155.133.249", "Santiago", "Chile"},
    {"155.133.252", "Estocolmo", "Suecia"},
    {"155.133.255", "Buenos Aires", "Argentina"},
    {"162.254.192", "Virginia", "EE.UU."},
    {"162.254.193", "Chicago", "EE.UU."},
    {"162.254.194", "Dallas", "EE.UU."},
    {"162.254.195", "Los Ángeles", "EE.UU."},
    {"162.254.196", "Londres", "Inglaterra"},
    {"162.254.197", "Fráncfort", "Alemania"},
    {"162.254.198", "Estocolmo", "Suecia"},
    {"162.254.199", "Atlanta", "EE.UU."},
    {"180.163.126", "Shanghái", "China"},
    {"183.60.122", "Cantón", "China"},
    {"185.25.180", "Guam", "Guam"},
    {"185.25.182", "París", "Francia"},
    {"185.25.183", "Dubái", "Emiratos Árabes"},
    {"205.196.6", "Seattle", "EE.UU."},
    {"212.102.63", "Londres", "Inglaterra"},
    {"39.156.182", "Pekín", "China"},
    {"45.121.184", "Tokio", "Japón"},
    {"58.254.163", "Cantón", "China"},
    {"61.152.104", "Shanghái", "China"},
    {"89.222.108", "Fráncfort", "Alemania"},
    {"89.222.117", "Fujairah", "Emiratos Árabes"},
};

// Compares whole strings one entry after another, so the order of the table does not matter while
// its keys are unique. "155.133.244" finds Lima, while "155.133.24" finds nothing although it
// begins that key.
inline std::optional<RegionServidor> region_de_prefijo(std::string_view prefijo) {
  for (const auto& r : REGION_SERVIDOR)
    if (r.prefijo == prefijo) return r;
  // An unknown prefix is a normal result: conexion_destino_partida then uses a general name
  // without a city.
  return std::nullopt;
}

}  // namespace lumo
