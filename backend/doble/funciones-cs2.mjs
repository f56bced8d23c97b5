// Counter-Strike 2 functions of the hosted backend: the player card
// (ficha-jugador), bans of many players (bans), the live FACEIT match
// (faceit-partida) and the finished Premier and Competitive matches
// (leetify-partidas). They read the public services themselves, with keys
// that are settings of the backend and never reach a page:
//   servicios = { steam: {url, clave}, faceit: {url, clave}, leetify: {url, clave} }
// Every answer of an outside service is checked before use; a card is stored
// (guardar_ficha_cs2, as service_role) only as this code built it.
import { comoServicio, errorFuncion } from "./funciones.mjs";

const STEAM64 = /^7656\d{13}$/;
const VANIDAD = /^[A-Za-z0-9_-]{2,32}$/;
const TOPE_RESPUESTA = 1024 * 1024;
const ESPERA_MS = 8000;
const VIGENCIA_FICHA_MS = 60 * 60 * 1000;
// A forced refresh still answers the stored card when it is this fresh, so
// that repeated clicks do not spend the services' quotas.
const MINIMO_FORZADO_MS = 60 * 1000;
const BASE_STEAM64 = 76561197960265728n;

export const esSteam64 = (t) => typeof t === "string" && STEAM64.test(t);

// What a user typed: a SteamID64, a Steam Community profile link, a vanity
// name or a [U:1:n] id. Answers {steam64} or {vanidad}, or null.
export function leerEntradaSteam(texto) {
  if (typeof texto !== "string") return null;
  const t = texto.trim();
  if (t.length === 0 || t.length > 200) return null;
  if (esSteam64(t)) return { steam64: t };
  const u3 = /^\[?U:1:(\d{1,10})\]?$/.exec(t);
  if (u3) return { steam64: String(BASE_STEAM64 + BigInt(u3[1])) };
  const link = /^(?:https?:\/\/)?(?:www\.)?steamcommunity\.com\/(id|profiles)\/([^/?#]+)\/?(?:[?#].*)?$/i.exec(t);
  if (link) {
    let seg;
    try {
      seg = decodeURIComponent(link[2]);
    } catch {
      return null;
    }
    if (link[1].toLowerCase() === "profiles") return esSteam64(seg) ? { steam64: seg } : null;
    return VANIDAD.test(seg) ? { vanidad: seg } : null;
  }
  if (/[/:]/.test(t)) return null;
  return VANIDAD.test(t) ? { vanidad: t } : null;
}

const numero = (v) => (typeof v === "number" && Number.isFinite(v) ? v : typeof v === "string" && v.trim() !== "" && Number.isFinite(Number(v)) ? Number(v) : null);
const entero = (v) => {
  const n = numero(v);
  return n === null ? null : Math.round(n);
};
const texto = (v, largo = 64) => (typeof v === "string" && v.trim() ? v.trim().slice(0, largo) : null);
const https = (v) => (typeof v === "string" && /^https:\/\/[^\s"'<>]{1,290}$/.test(v) ? v : null);
const redondeo = (n, d) => (n === null ? null : Math.round(n * 10 ** d) / 10 ** d);

// Unusual statistics: key → [rara from, muy_rara from, higher is worse].
const UMBRALES = {
  "leetify.kd": [1.8, 2.6, true],
  "leetify.aim": [90, 97, true],
  "leetify.reaccionMs": [420, 330, false],
  "leetify.preaim": [6, 4, false],
  "leetify.cabeza": [35, 45, true],
  "faceit.kd": [1.7, 2.4, true],
  "faceit.cabeza": [65, 75, true],
  "faceit.recientes.kd": [1.9, 2.8, true],
  "faceit.recientes.cabeza": [70, 80, true],
};
const NOMBRES_ESTADISTICA = {
  "leetify.kd": "K/D en Leetify",
  "leetify.aim": "Aim en Leetify",
  "leetify.reaccionMs": "Reacción",
  "leetify.preaim": "Preaim",
  "leetify.cabeza": "Disparos a la cabeza en Leetify",
  "faceit.kd": "K/D en FACEIT",
  "faceit.cabeza": "Headshots en FACEIT",
  "faceit.recientes.kd": "K/D reciente en FACEIT",
  "faceit.recientes.cabeza": "Headshots recientes en FACEIT",
};

export function anomaliasDe(ficha) {
  const valor = (clave) => clave.split(".").reduce((o, k) => (o == null ? null : o[k]), ficha);
  const anomalias = {};
  for (const [clave, [rara, muyRara, mayorPeor]] of Object.entries(UMBRALES)) {
    const v = valor(clave);
    if (typeof v !== "number") continue;
    const pasa = (u) => (mayorPeor ? v >= u : v <= u);
    if (pasa(muyRara)) anomalias[clave] = { nivel: "muy_rara", detalle: `${NOMBRES_ESTADISTICA[clave]} muy fuera de lo normal (${v}).` };
    else if (pasa(rara)) anomalias[clave] = { nivel: "rara", detalle: `${NOMBRES_ESTADISTICA[clave]} fuera de lo normal (${v}).` };
  }
  return anomalias;
}

// The score: 75, moved by bans, account age, level, hours, banned friends,
// a private profile and unusual statistics; 0-100. Level: 70 or more
// "confiable", 40 or more "normal", below "dudoso".
export function confianzaDe(ficha, ahoraS = Date.now() / 1000) {
  const motivos = [];
  const sumar = (efecto, t) => motivos.push({ texto: t, efecto });
  const s = ficha.steam;
  if (s.vac > 0) sumar(-45, s.vac === 1 ? "Tiene 1 ban VAC." : `Tiene ${s.vac} bans VAC.`);
  if (s.juego > 0) sumar(-30, s.juego === 1 ? "Tiene 1 ban de juego." : `Tiene ${s.juego} bans de juego.`);
  if ((s.vac > 0 || s.juego > 0) && s.diasUltimoBan !== null && s.diasUltimoBan <= 730) sumar(-10, `El último ban fue hace ${s.diasUltimoBan} días.`);
  if (ficha.privado) sumar(-10, "Su perfil es privado.");
  if (s.creada === null) sumar(-5, "No muestra la antigüedad de la cuenta.");
  else {
    const anos = (ahoraS - s.creada) / (365.25 * 86400);
    if (anos < 1) sumar(-15, "La cuenta tiene menos de un año.");
    else if (anos < 3) sumar(-5, "La cuenta tiene menos de tres años.");
    else if (anos >= 8) sumar(10, "La cuenta tiene más de ocho años.");
  }
  if (s.nivel !== null && s.nivel >= 20) sumar(5, `Nivel ${s.nivel} de Steam.`);
  else if (s.nivel !== null && s.nivel <= 2) sumar(-5, "Nivel de Steam muy bajo.");
  if (s.horasCs2 === null) sumar(-5, "Oculta sus horas de CS2.");
  else if (s.horasCs2 < 100) sumar(-10, "Tiene menos de 100 horas en CS2.");
  else if (s.horasCs2 >= 1000) sumar(5, "Tiene más de 1000 horas en CS2.");
  if (s.amigosRevisados >= 5 && s.amigosBaneados / s.amigosRevisados >= 0.2) sumar(-10, `${s.amigosBaneados} de sus amigos tienen ban.`);
  for (const a of Object.values(ficha.confianza?.anomalias ?? {})) sumar(a.nivel === "muy_rara" ? -15 : -8, a.detalle);
  if (motivos.length === 0) sumar(0, "Nada fuera de lo normal.");
  const puntaje = Math.max(0, Math.min(100, 75 + motivos.reduce((t, m) => t + m.efecto, 0)));
  const nivel = puntaje >= 70 ? "confiable" : puntaje >= 40 ? "normal" : "dudoso";
  return { puntaje, nivel, motivos };
}

// GET on an outside service; null on 404 (or the statuses in `nulos`), a
// thrown Spanish text otherwise. The address and key are settings; the answer
// is capped in size and time and never followed to another address.
export function crearPedir(servicios) {
  return async function pedir(cual, ruta, params = {}, { nulos = [404] } = {}) {
    const s = servicios[cual];
    if (!s?.url || !/^https?:\/\//.test(s.url)) throw errorFuncion(503, "El servidor no tiene configurado el acceso a los datos públicos de los jugadores.");
    const url = new URL(ruta, s.url.endsWith("/") ? s.url : `${s.url}/`);
    for (const [k, v] of Object.entries(params)) url.searchParams.set(k, String(v));
    const cabeceras = { accept: "application/json" };
    if (cual === "steam" && s.clave) url.searchParams.set("key", s.clave);
    else if (s.clave) cabeceras.authorization = `Bearer ${s.clave}`;
    let r;
    try {
      r = await fetch(url, { headers: cabeceras, redirect: "error", signal: AbortSignal.timeout(ESPERA_MS) });
    } catch {
      throw errorFuncion(502, "No se pudo consultar un servicio de datos de jugadores. Reintentá en un rato.");
    }
    if (nulos.includes(r.status)) return null;
    if (!r.ok) throw errorFuncion(502, "Un servicio de datos de jugadores no respondió bien. Reintentá en un rato.");
    const cuerpo = await r.arrayBuffer();
    if (cuerpo.byteLength > TOPE_RESPUESTA) throw errorFuncion(502, "Un servicio de datos de jugadores respondió de más.");
    try {
      return JSON.parse(Buffer.from(cuerpo).toString("utf8"));
    } catch {
      throw errorFuncion(502, "Un servicio de datos de jugadores respondió algo que no se pudo leer.");
    }
  };
}

export function crearFuncionesCs2({ pool, servicios = {}, ahora = () => Date.now() }) {
  const pedir = crearPedir(servicios);
  const opcional = (p) => p.catch(() => null);

  async function resolver(entrada) {
    const e = leerEntradaSteam(entrada);
    if (!e) throw errorFuncion(400, "Pegá el link del perfil de Steam, el nombre de la URL o el SteamID64.");
    if (e.steam64) return e.steam64;
    const r = await pedir("steam", "ISteamUser/ResolveVanityURL/v1/", { vanityurl: e.vanidad });
    const id = r?.response?.success === 1 ? r.response.steamid : null;
    if (!esSteam64(id)) throw errorFuncion(404, "No encontramos ese perfil de Steam.");
    return id;
  }

  async function bansDe(ids) {
    const r = await pedir("steam", "ISteamUser/GetPlayerBans/v1/", { steamids: ids.join(",") });
    const mapa = {};
    for (const p of Array.isArray(r?.players) ? r.players : []) {
      if (!esSteam64(p?.SteamId) || !ids.includes(p.SteamId)) continue;
      mapa[p.SteamId] = { vac: Math.max(0, entero(p.NumberOfVACBans) ?? 0), juego: Math.max(0, entero(p.NumberOfGameBans) ?? 0), dias: Math.max(0, entero(p.DaysSinceLastBan) ?? 0) };
    }
    return mapa;
  }

  async function leetifyDe(steam64) {
    const p = await opcional(pedir("leetify", "v3/profile", { steam64_id: steam64 }));
    if (!p || typeof p !== "object") return null;
    const r = p.rating ?? {};
    const st = p.stats ?? {};
    const datos = {
      premier: entero(p.ranks?.premier),
      rating: redondeo(numero(r.leetify), 2),
      kd: redondeo(numero(st.kd), 2),
      adr: redondeo(numero(st.adr), 1),
      aim: redondeo(numero(r.aim), 1),
      utilidad: redondeo(numero(r.utility), 1),
      posicion: redondeo(numero(r.positioning), 1),
      reaccionMs: entero(st.reaction_time_ms),
      preaim: redondeo(numero(st.preaim), 1),
      cabeza: redondeo(numero(st.accuracy_head), 1),
      winrate: numero(p.winrate) === null ? null : Math.round(numero(p.winrate) * 100),
      partidas: entero(p.total_matches),
      fuente: "api",
    };
    return Object.entries(datos).some(([k, v]) => k !== "fuente" && v !== null) ? datos : null;
  }

  async function faceitDe(steam64) {
    const j = await opcional(pedir("faceit", "players", { game: "cs2", game_player_id: steam64 }));
    if (!j || typeof j.player_id !== "string" || !/^[0-9a-f-]{36}$/.test(j.player_id)) return null;
    const [stats, recientes] = await Promise.all([
      opcional(pedir("faceit", `players/${j.player_id}/stats/cs2`)),
      opcional(pedir("faceit", `players/${j.player_id}/games/cs2/stats`, { limit: 30 })),
    ]);
    const l = stats?.lifetime ?? {};
    const items = Array.isArray(recientes?.items) ? recientes.items.map((i) => i?.stats ?? {}) : [];
    const prom = (k) => {
      const v = items.map((i) => numero(i[k])).filter((n) => n !== null);
      return v.length ? v.reduce((a, b) => a + b, 0) / v.length : null;
    };
    return {
      nickname: texto(j.nickname, 40),
      nivel: entero(j.games?.cs2?.skill_level),
      elo: entero(j.games?.cs2?.faceit_elo),
      kd: redondeo(numero(l["Average K/D Ratio"]), 2),
      winrate: entero(l["Win Rate %"]),
      cabeza: entero(l["Average Headshots %"]),
      partidas: entero(l.Matches) ?? 0,
      recientes: items.length
        ? { kd: redondeo(prom("K/D Ratio"), 2), cabeza: entero(prom("Headshots %")), winrate: entero(prom("Result") === null ? null : prom("Result") * 100), adr: redondeo(prom("ADR"), 1) }
        : null,
    };
  }

  async function armarFicha(steam64) {
    const resumen = await pedir("steam", "ISteamUser/GetPlayerSummaries/v2/", { steamids: steam64 });
    const p = (Array.isArray(resumen?.response?.players) ? resumen.response.players : []).find((x) => x?.steamid === steam64);
    if (!p) throw errorFuncion(404, "No encontramos ese perfil de Steam.");
    const [bans, nivel, juegos, amigos, leetify, faceit] = await Promise.all([
      bansDe([steam64]),
      opcional(pedir("steam", "IPlayerService/GetSteamLevel/v1/", { steamid: steam64 })),
      opcional(pedir("steam", "IPlayerService/GetOwnedGames/v1/", { steamid: steam64, "appids_filter[0]": 730, include_played_free_games: 1 })),
      opcional(pedir("steam", "ISteamUser/GetFriendList/v1/", { steamid: steam64, relationship: "friend" }, { nulos: [401, 403, 404] })),
      leetifyDe(steam64),
      faceitDe(steam64),
    ]);
    const idsAmigos = Array.isArray(amigos?.friendslist?.friends) ? amigos.friendslist.friends.map((f) => f?.steamid).filter(esSteam64).slice(0, 100) : null;
    const bansAmigos = idsAmigos?.length ? await opcional(bansDe(idsAmigos)) : {};
    const baneados = Object.values(bansAmigos ?? {}).filter((b) => b.vac > 0 || b.juego > 0).length;
    const propio = bans[steam64] ?? { vac: 0, juego: 0, dias: 0 };
    const cs2 = Array.isArray(juegos?.response?.games) ? juegos.response.games.find((g) => g?.appid === 730) : null;
    const pais = texto(p.loccountrycode, 2);
    const ficha = {
      version: 1,
      steam64,
      nombre: texto(p.personaname) ?? steam64,
      avatar: https(p.avatarfull),
      pais: pais && /^[A-Z]{2}$/.test(pais) ? pais : null,
      privado: p.communityvisibilitystate !== 3,
      actualizado: ahora(),
      // Built from the id, never taken from the service.
      perfil: `https://steamcommunity.com/profiles/${steam64}/`,
      confianza: { puntaje: 0, nivel: "normal", motivos: [], anomalias: {} },
      steam: {
        creada: entero(p.timecreated),
        nivel: entero(nivel?.response?.player_level),
        horasCs2: cs2 ? Math.round((entero(cs2.playtime_forever) ?? 0) / 60) : null,
        vac: propio.vac,
        juego: propio.juego,
        amigos: idsAmigos ? idsAmigos.length : null,
        amigosBaneados: baneados,
        amigosRevisados: idsAmigos ? Object.keys(bansAmigos ?? {}).length : 0,
        diasUltimoBan: propio.vac > 0 || propio.juego > 0 ? propio.dias : null,
      },
      leetify,
      faceit,
    };
    ficha.confianza.anomalias = anomaliasDe(ficha);
    ficha.confianza = { ...confianzaDe(ficha, ahora() / 1000), anomalias: ficha.confianza.anomalias };
    return ficha;
  }

  const guardar = (ficha) => comoServicio(pool, (c) => c.query("select public.guardar_ficha_cs2($1, $2)", [ficha.steam64, ficha]));

  async function fichaJugador(cuerpo) {
    const steam64 = await resolver(cuerpo.steam);
    const vigencia = cuerpo.forzar === true ? MINIMO_FORZADO_MS : VIGENCIA_FICHA_MS;
    const r = await pool.query("select ficha from public.cs2_fichas where steam64 = $1 and actualizado > now() - make_interval(secs => $2)", [steam64, vigencia / 1000]);
    if (r.rows[0]) return r.rows[0].ficha;
    const ficha = await armarFicha(steam64);
    await guardar(ficha);
    return ficha;
  }

  async function bans(cuerpo) {
    const ids = Array.isArray(cuerpo.steam64s) ? [...new Set(cuerpo.steam64s)] : null;
    if (!ids || ids.length === 0 || ids.length > 100 || !ids.every(esSteam64)) {
      throw errorFuncion(400, "Mandá de 1 a 100 SteamID64.");
    }
    return { bans: await bansDe(ids) };
  }

  const jugadorFaceit = (r) => {
    const steam64 = esSteam64(r?.game_player_id) ? r.game_player_id : null;
    return steam64 ? { steam64, nick: texto(r.nickname, 40), nivel: entero(r.game_skill_level) } : null;
  };

  async function faceitPartida(cuerpo) {
    if (!esSteam64(cuerpo.steam)) throw errorFuncion(400, "Falta un SteamID64 válido.");
    const j = await pedir("faceit", "players", { game: "cs2", game_player_id: cuerpo.steam });
    if (!j || typeof j.player_id !== "string" || !/^[0-9a-f-]{36}$/.test(j.player_id)) return { partida: null };
    const h = await pedir("faceit", `players/${j.player_id}/history`, { game: "cs2", limit: 1 });
    const ultima = Array.isArray(h?.items) ? h.items[0] : null;
    if (!ultima || typeof ultima.match_id !== "string" || !/^[A-Za-z0-9-]{1,80}$/.test(ultima.match_id)) return { partida: null };
    const m = await pedir("faceit", `matches/${ultima.match_id}`);
    if (!m || !["ONGOING", "READY", "CONFIGURING", "VOTING"].includes(m.status)) return { partida: null };
    const equipos = ["faction1", "faction2"].map((f) => ({
      nombre: texto(m.teams?.[f]?.name, 40) ?? "",
      jugadores: (Array.isArray(m.teams?.[f]?.roster) ? m.teams[f].roster : []).map(jugadorFaceit).filter(Boolean).slice(0, 5),
    }));
    const mapa = texto(Array.isArray(m.voting?.map?.pick) ? m.voting.map.pick[0] : null, 40);
    return { partida: { id: ultima.match_id, mapa, equipos } };
  }

  async function leetifyPartidas(cuerpo) {
    if (!esSteam64(cuerpo.steam)) throw errorFuncion(400, "Falta un SteamID64 válido.");
    const desde = numero(cuerpo.desde) ?? 0;
    const r = await pedir("leetify", "v3/profile/matches", { steam64_id: cuerpo.steam });
    const lista = Array.isArray(r) ? r : [];
    const partidas = [];
    for (const m of lista.slice(0, 50)) {
      const fin = typeof m?.finished_at === "string" ? Date.parse(m.finished_at) : NaN;
      if (!Number.isFinite(fin) || fin <= desde || typeof m.id !== "string" || !/^[A-Za-z0-9-]{1,80}$/.test(m.id)) continue;
      const tipo = m.data_source === "premier" ? "premier" : m.data_source === "matchmaking" ? "competitivo" : null;
      if (!tipo) continue;
      const stats = Array.isArray(m.stats) ? m.stats.filter((s) => esSteam64(s?.steam64_id)) : [];
      const yo = stats.find((s) => s.steam64_id === cuerpo.steam);
      if (!yo) continue;
      const mio = entero(yo.initial_team_number);
      const puntos = (n) => entero((Array.isArray(m.team_scores) ? m.team_scores : []).find((t) => t?.team_number === n)?.score);
      const otro = stats.find((s) => entero(s.initial_team_number) !== mio)?.initial_team_number ?? null;
      const jugador = (s) => ({
        steam64: s.steam64_id,
        nick: texto(s.name, 40),
        stats: { k: entero(s.total_kills), d: entero(s.total_deaths), a: entero(s.total_assists), adr: redondeo(numero(s.dpr), 1), hs: entero(numero(s.accuracy_head) === null ? null : numero(s.accuracy_head) * 100), rating: redondeo(numero(s.leetify_rating), 4) },
      });
      const equipo = (n) => stats.filter((s) => entero(s.initial_team_number) === n).map(jugador);
      const propios = puntos(mio);
      const ajenos = otro === null ? null : puntos(entero(otro));
      partidas.push({
        id: m.id,
        tipo,
        mapa: texto(m.map_name, 40),
        terminada: new Date(fin).toISOString(),
        marcador: propios === null || ajenos === null ? null : [propios, ajenos],
        equipos: [
          { nombre: "Tu equipo", jugadores: equipo(mio) },
          { nombre: "Rivales", jugadores: otro === null ? [] : equipo(entero(otro)) },
        ],
      });
    }
    return { partidas };
  }

  return {
    "ficha-jugador": fichaJugador,
    bans,
    "faceit-partida": faceitPartida,
    "leetify-partidas": leetifyPartidas,
  };
}
