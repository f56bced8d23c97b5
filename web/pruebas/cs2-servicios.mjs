// Loopback stand-ins for the public player-data services the backend's CS2
// functions read (Steam Web API, FACEIT data API, Leetify), answering from
// fixture data in those services' shapes. Each checks its key as the real
// service would and records every request.
import { createServer } from "node:http";

export const CLAVES = { steam: "clave-steam-de-prueba", faceit: "clave-faceit-de-prueba", leetify: "clave-leetify-de-prueba" };

// datos.jugadores: steam64 → {
//   nombre, avatar, publico (bool), creada (s), pais, nivel, minutosCs2 (null: hidden),
//   amigos (list of steam64 or null: private), bans {vac, juego, dias},
//   leetify (profile object or null), faceit {id, nickname, nivel, elo, lifetime, recientes} or null }
// datos.vanidades: name → steam64; datos.faceitPartidas: steam64 → match;
// datos.leetifyPartidas: steam64 → list; datos.caido: set of services answering 500;
// datos.faceitSolos: FACEIT accounts without a Steam link ({id, nickname, nivel, elo});
// a FACEIT account with `cs2: false` has not played CS2 (found by nickname only);
// datos.raro: service → a JSON value it answers to every request (a broken shape).
export async function arrancarServiciosCs2(datos = {}) {
  const d = { jugadores: {}, vanidades: {}, faceitPartidas: {}, leetifyPartidas: {}, faceitSolos: [], raro: {}, caido: new Set(), ...datos };
  const pedidos = [];

  const steam = (url, res) => {
    if (url.searchParams.get("key") !== CLAVES.steam) return enviar(res, 403, "<html>Forbidden</html>", "text/html");
    const q = (k) => url.searchParams.get(k);
    const j = (id) => d.jugadores[id];
    switch (url.pathname) {
      case "/ISteamUser/ResolveVanityURL/v1/": {
        const id = d.vanidades[q("vanityurl")];
        return json(res, { response: id ? { steamid: id, success: 1 } : { success: 42, message: "No match" } });
      }
      case "/ISteamUser/GetPlayerSummaries/v2/": {
        const players = q("steamids").split(",").filter((id) => j(id)).map((id) => ({
          steamid: id,
          communityvisibilitystate: j(id).publico === false ? 1 : 3,
          profilestate: 1,
          personaname: j(id).nombre,
          profileurl: `https://steamcommunity.com/id/${id}/`,
          avatarfull: j(id).avatar ?? "",
          ...(j(id).publico === false ? {} : { timecreated: j(id).creada, loccountrycode: j(id).pais }),
        }));
        return json(res, { response: { players } });
      }
      case "/ISteamUser/GetPlayerBans/v1/": {
        const players = q("steamids").split(",").filter((id) => j(id)).map((id) => {
          const b = j(id).bans ?? { vac: 0, juego: 0, dias: 0 };
          return { SteamId: id, CommunityBanned: false, VACBanned: b.vac > 0, NumberOfVACBans: b.vac, DaysSinceLastBan: b.dias, NumberOfGameBans: b.juego, EconomyBan: "none" };
        });
        return json(res, { players });
      }
      case "/IPlayerService/GetSteamLevel/v1/":
        return json(res, { response: j(q("steamid")) ? { player_level: j(q("steamid")).nivel } : {} });
      case "/IPlayerService/GetOwnedGames/v1/": {
        const x = j(q("steamid"));
        if (!x || x.minutosCs2 == null) return json(res, { response: {} });
        return json(res, { response: { game_count: 1, games: [{ appid: 730, playtime_forever: x.minutosCs2 }] } });
      }
      case "/ISteamUser/GetFriendList/v1/": {
        const x = j(q("steamid"));
        if (!x || x.amigos == null) return enviar(res, 401, "<html>Unauthorized</html>", "text/html");
        return json(res, { friendslist: { friends: x.amigos.map((steamid) => ({ steamid, relationship: "friend", friend_since: 1500000000 })) } });
      }
    }
    return enviar(res, 404, "<html>Not Found</html>", "text/html");
  };

  const faceitPorId = (id) => Object.entries(d.jugadores).find(([, x]) => x.faceit?.id === id);
  const faceit = (url, res, pedido) => {
    if (pedido.headers.authorization !== `Bearer ${CLAVES.faceit}`) return json(res, { errors: [{ message: "Unauthorized" }] }, 401);
    const ruta = url.pathname;
    if (ruta === "/players") {
      const nick = url.searchParams.get("nickname");
      const steam64 = url.searchParams.get("game_player_id");
      const cuentas = [...Object.entries(d.jugadores).map(([id, j]) => (j.faceit ? { ...j.faceit, steam64: id } : null)), ...d.faceitSolos].filter(Boolean);
      // By nickname FACEIT answers any account; by the game's player id only one that plays it.
      const x = nick !== null ? cuentas.find((c) => c.nickname === nick) : cuentas.find((c) => c.steam64 === steam64 && c.cs2 !== false);
      if (!x) return json(res, { errors: [{ message: "The resource was not found." }] }, 404);
      const juegos = x.cs2 === false ? {} : { cs2: { skill_level: x.nivel, faceit_elo: x.elo, game_player_id: x.steam64 ?? "", region: "SA" } };
      return json(res, { player_id: x.id, nickname: x.nickname, country: "ar", games: juegos });
    }
    let m = /^\/players\/([0-9a-f-]{36})\/stats\/cs2$/.exec(ruta);
    if (m) {
      const x = faceitPorId(m[1]);
      return x ? json(res, { player_id: m[1], game_id: "cs2", lifetime: x[1].faceit.lifetime ?? {} }) : json(res, {}, 404);
    }
    m = /^\/players\/([0-9a-f-]{36})\/games\/cs2\/stats$/.exec(ruta);
    if (m) {
      const x = faceitPorId(m[1]);
      return x ? json(res, { items: (x[1].faceit.recientes ?? []).map((stats) => ({ stats })), start: 0, end: 30 }) : json(res, {}, 404);
    }
    m = /^\/players\/([0-9a-f-]{36})\/history$/.exec(ruta);
    if (m) {
      const x = faceitPorId(m[1]);
      const partida = x ? d.faceitPartidas[x[0]] : null;
      return json(res, { items: partida ? [{ match_id: partida.match_id, status: partida.status }] : [], start: 0, end: 1 });
    }
    m = /^\/matches\/([A-Za-z0-9-]+)$/.exec(ruta);
    if (m) {
      const partida = Object.values(d.faceitPartidas).find((p) => p.match_id === m[1]);
      return partida ? json(res, partida) : json(res, {}, 404);
    }
    return json(res, { errors: [{ message: "Not found" }] }, 404);
  };

  const leetify = (url, res, pedido) => {
    if (pedido.headers.authorization !== `Bearer ${CLAVES.leetify}`) return json(res, { error: "unauthorized" }, 401);
    const id = url.searchParams.get("steam64_id");
    if (url.pathname === "/v3/profile") {
      const x = d.jugadores[id]?.leetify;
      return x ? json(res, { steam64_id: id, ...x }) : json(res, { error: "not found" }, 404);
    }
    if (url.pathname === "/v3/profile/matches") return json(res, d.leetifyPartidas[id] ?? []);
    return json(res, { error: "not found" }, 404);
  };

  const servidor = createServer((pedido, res) => {
    const url = new URL(pedido.url ?? "/", "http://local");
    const [, servicio, ...resto] = url.pathname.split("/");
    url.pathname = `/${resto.join("/")}`;
    pedidos.push({ servicio, ruta: url.pathname, consulta: Object.fromEntries(url.searchParams) });
    if (d.caido.has(servicio)) return json(res, { error: "caído" }, 500);
    if (Object.hasOwn(d.raro, servicio)) return json(res, d.raro[servicio]);
    if (servicio === "steam") return steam(url, res);
    if (servicio === "faceit") return faceit(url, res, pedido);
    if (servicio === "leetify") return leetify(url, res, pedido);
    return enviar(res, 404, "no", "text/plain");
  });
  await new Promise((ok) => servidor.listen(0, "127.0.0.1", ok));
  const base = `http://127.0.0.1:${servidor.address().port}`;
  return {
    datos: d,
    pedidos,
    // The backend's `servicios` setting pointing at this server.
    servicios: {
      steam: { url: `${base}/steam`, clave: CLAVES.steam },
      faceit: { url: `${base}/faceit`, clave: CLAVES.faceit },
      leetify: { url: `${base}/leetify`, clave: CLAVES.leetify },
    },
    cerrar: () =>
      new Promise((ok) => {
        servidor.close(() => ok());
        servidor.closeAllConnections();
      }),
  };
}

function enviar(res, estado, texto, tipo) {
  res.writeHead(estado, { "Content-Type": tipo, "Content-Length": Buffer.byteLength(texto) });
  res.end(texto);
}
const json = (res, valor, estado = 200) => enviar(res, estado, JSON.stringify(valor), "application/json; charset=utf-8");

// A public, long-standing player without bans, a young one with a recent
// VAC ban and unusual statistics, and a private one; their friends.
export const AHORA_S = Math.floor(Date.now() / 1000);
export const LIMPIO = "76561198000000010";
export const TRAMPOSO = "76561198000000020";
export const PRIVADO = "76561198000000030";
export function jugadoresDeEjemplo() {
  const amigos = Array.from({ length: 10 }, (_, i) => `7656119800000010${i}`);
  const jugadores = {
    [LIMPIO]: {
      nombre: "Limpito",
      avatar: "https://avatars.steamstatic.com/limpio_full.jpg",
      creada: AHORA_S - 10 * 365 * 86400,
      pais: "AR",
      nivel: 35,
      minutosCs2: 2000 * 60,
      amigos: amigos.slice(4, 9),
      bans: { vac: 0, juego: 0, dias: 0 },
      leetify: { ranks: { premier: 18250 }, rating: { aim: 62.5, positioning: 55.1, utility: 48, leetify: 0.02 }, stats: { kd: 1.08, adr: 78.4, reaction_time_ms: 610, preaim: 11.2, accuracy_head: 21.5 }, winrate: 0.53, total_matches: 412 },
      faceit: { id: "11111111-1111-4111-8111-111111111111", nickname: "limpito", nivel: 7, elo: 1650, lifetime: { Matches: "320", "Average K/D Ratio": "1.1", "Win Rate %": "52", "Average Headshots %": "47" }, recientes: [{ "K/D Ratio": "1.2", "Headshots %": "50", Result: "1", ADR: "82" }, { "K/D Ratio": "1.0", "Headshots %": "44", Result: "0", ADR: "70" }] },
    },
    [TRAMPOSO]: {
      nombre: "aimbotero",
      avatar: "https://avatars.steamstatic.com/tramposo_full.jpg",
      creada: AHORA_S - 200 * 86400,
      pais: "BR",
      nivel: 1,
      minutosCs2: 40 * 60,
      amigos: amigos,
      bans: { vac: 1, juego: 0, dias: 10 },
      leetify: { ranks: { premier: 31000 }, rating: { aim: 98.5, positioning: 70, utility: 30, leetify: 0.09 }, stats: { kd: 3.1, adr: 120, reaction_time_ms: 300, preaim: 3.2, accuracy_head: 48 }, winrate: 0.8, total_matches: 30 },
      faceit: null,
    },
    [PRIVADO]: { nombre: "Escondido", avatar: null, publico: false, nivel: null, minutosCs2: null, amigos: null, bans: { vac: 0, juego: 0, dias: 0 }, leetify: null, faceit: null },
  };
  amigos.forEach((id, i) => (jugadores[id] = { nombre: `amigo${i}`, avatar: null, creada: AHORA_S - 86400 * 1000, nivel: 5, minutosCs2: 0, amigos: [], bans: { vac: i < 4 ? 1 : 0, juego: 0, dias: 100 } }));
  return jugadores;
}
