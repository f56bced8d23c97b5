// The game-server relays and cloud regions that the destinations script and
// the latency script measure, as both scripts name them, for the simulated
// Windows and the check that the scripts still hold them.
#pragma once
#include <string_view>

namespace lumo::conexion {

struct Lugar {
  std::string_view codigo;  // Valve point of presence, or AWS region
  std::string_view nombre;
};

inline constexpr std::string_view GRUPO_VALVE = "Valve (CS2, Dota 2, Deadlock)";
inline constexpr std::string_view GRUPO_AWS = "Riot y Epic (Valorant, LoL, Fortnite)";

// The relays of the destinations; the latency tool measures all but Madrid.
inline constexpr Lugar VALVE[] = {
    {"eze", "Buenos Aires"},       {"scl", "Santiago de Chile"}, {"gru", "São Paulo"}, {"lim", "Lima"},
    {"iad", "Virginia (EE. UU.)"}, {"atl", "Atlanta (EE. UU.)"}, {"mad", "Madrid"},
};
inline constexpr std::size_t VALVE_LATENCIA = 6;
inline constexpr Lugar AWS[] = {
    {"sa-east-1", "São Paulo"},
    {"us-east-1", "Virginia (EE. UU.)"},
    {"us-west-2", "Oregón (EE. UU.)"},
};

// Where the relays are listed, and the host of each region's endpoint
// ("dynamodb." + region + ".amazonaws.com").
inline constexpr std::string_view SDR_URL = "https://api.steampowered.com/ISteamApps/GetSDRConfig/v1/?appid=730";
inline constexpr std::string_view AWS_PREFIJO = "dynamodb.";
inline constexpr std::string_view AWS_SUFIJO = ".amazonaws.com";

}  // namespace lumo::conexion
