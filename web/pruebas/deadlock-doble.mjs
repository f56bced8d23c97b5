// A loopback double of the public Deadlock statistics service: plain GET
// requests answered with fixture data in the service's own shapes (only the
// fields the client reads, plus a few it must ignore). Every request is
// recorded with its path and query; a test can replace the answer of one
// path (`poner`) with a status, a body (object or raw text) and a delay.
import { createServer } from "node:http";

// Two-digit hero ids keep the fixture readable; 99 is a hero in development.
export const HEROES = [
  { id: 1, name: "Infernus", player_selectable: true, disabled: false, in_development: false, images: { icon_image_small_webp: "https://deadlock.prueba/img/infernus.webp" } },
  { id: 2, name: "Seven", player_selectable: true, disabled: false, in_development: false, images: { icon_image_small: "https://deadlock.prueba/img/seven.png" } },
  { id: 3, name: "Vindicta", player_selectable: true, disabled: false, in_development: false, images: {} },
  { id: 4, name: "Lady Geist", player_selectable: true, disabled: false, in_development: false, images: { icon_image_small_webp: "javascript:alert(1)" } },
  { id: 6, name: "Abrams", player_selectable: true, disabled: false, in_development: false, images: {} },
  { id: 7, name: "Wraith", player_selectable: true, disabled: false, in_development: false, images: {} },
  { id: 8, name: "McGinnis", player_selectable: true, disabled: false, in_development: false, images: {} },
  { id: 10, name: "Paradox", player_selectable: true, disabled: false, in_development: false, images: {} },
  { id: 99, name: "Prototipo", player_selectable: true, disabled: false, in_development: true, images: {} },
];

export const RANGOS = [
  { tier: 0, name: "Obscurus", color: "#5b5b5b" },
  { tier: 7, name: "Ritualista", color: "#b04ad0" },
  { tier: 11, name: "Eternus", color: "#ffd36b" },
];

export const ITEMS = [
  { id: 101, name: "Munición de emergencia", shop_image_webp: "https://deadlock.prueba/img/101.webp", item_slot_type: "weapon", item_tier: 1, cost: 500 },
  { id: 102, name: "Escudo de balas", image_webp: "https://deadlock.prueba/img/102.webp", item_slot_type: "vitality", item_tier: 2, cost: 1250 },
  { id: 103, name: "Dreno mágico", item_slot_type: "spirit", item_tier: 2, cost: 1250 },
  { id: 104, name: "Curación rápida", item_slot_type: "vitality", item_tier: 1 },
  { id: 105, name: "Metal templado", item_slot_type: "weapon", item_tier: 3, cost: 3000 },
  { id: 106, name: "Disruptor", item_slot_type: "spirit", item_tier: 4, cost: 6200 },
];

export const CUENTA = 123456789;
export const OTRA = 222;
const AHORA_S = Math.floor(Date.now() / 1000);

// Twelve matches of the fixture's account, newest first: wins, a loss, one
// without score; match 9000 is the one with full metadata.
export const HISTORIAL = Array.from({ length: 12 }, (_, i) => ({
  match_id: 9000 - i,
  start_time: AHORA_S - 3600 * (i + 1),
  match_duration_s: 1800 + i * 10,
  hero_id: i % 3 === 0 ? 1 : 2,
  player_match_outcome: i === 2 ? 2 : i === 5 ? 0 : 1,
  match_mode: i === 1 ? 4 : 1,
  brawl_score_team0: i === 3 ? 2 : null,
  player_kills: 5 + i,
  player_deaths: 3,
  player_assists: 10,
  net_worth: 30_000 + i * 1000,
  hero_level: 30,
  ranked_display_badge: i === 0 ? 74 : 0,
}));

export const JUGADOR = { account_id: CUENTA, personaname: "Pibe Prueba", avatarfull: "https://deadlock.prueba/img/avatar.png", profileurl: "https://steamcommunity.com/id/pibeprueba/", countrycode: "AR", matches_played_last_30d: 42 };

export const POR_HEROE = [
  { hero_id: 2, matches_played: 8, wins: 6, kills: 60, deaths: 24, assists: 80, networth_per_min: 1200, damage_per_min: 900, last_played: AHORA_S - 3600 },
  { hero_id: 1, matches_played: 4, wins: 1, kills: 20, deaths: 20, assists: 30, networth_per_min: 1000, damage_per_min: 800, last_played: AHORA_S - 7200 },
];

// Match 9000: six players a side, the fixture's account on team 1 (which won).
export const PARTIDA = {
  match_info: {
    match_id: 9000,
    winning_team: 1,
    duration_s: 1800,
    players: Array.from({ length: 12 }, (_, i) => ({
      account_id: i === 0 ? CUENTA : i === 1 ? OTRA : 1000 + i,
      team: i < 6 ? 1 : 0,
      hero_id: [1, 2, 3, 4, 6, 7, 8, 10, 1, 2, 3, 4][i],
      kills: i,
      deaths: 2,
      assists: 3,
      net_worth: 20_000 + i * 1000,
      level: 25,
      mvp_rank: i === 11 ? 1 : 0,
      abandon_match_time_s: i === 7 ? 600 : 0,
      stats: [{ player_damage: 1, player_healing: 1 }, { player_damage: 10_000 + i * 500, player_healing: i === 0 ? 3000 : 0 }],
    })),
  },
};

export const NOMBRES = [JUGADOR, { account_id: OTRA, personaname: "Compañero" }, ...Array.from({ length: 10 }, (_, i) => ({ account_id: 1002 + i, personaname: `Jugador ${i + 2}` }))];

// Builds of hero 2: three statistics rows (one with no build behind it).
export const BUILDS_STATS = [
  { hero_build_id: 501, matches: 900, wins: 480, players: 300 },
  { hero_build_id: 502, matches: 2000, wins: 950, players: 700 },
  { hero_build_id: 503, matches: 100, wins: 0, players: 30 },
  { hero_build_id: 504, matches: 0, wins: 0, players: 1 },
];
export const BUILDS = {
  501: { name: "  Seven tormenta  ", description: "La de siempre", last_updated_timestamp: AHORA_S - 86400, details: { mod_categories: [{ name: "Arranque", description: " ", mods: [{ ability_id: 101 }, { ability_id: 103 }] }, { name: "Vacía", mods: [] }] } },
  502: { name: "   ", description: null, last_updated_timestamp: AHORA_S - 3600, details: { mod_categories: [{ name: "Todo", description: "Compralos en orden", mods: [{ ability_id: 105 }, { ability_id: 999 }, { ability_id: 106 }] }] } },
  504: { name: "Sin partidas", description: "", last_updated_timestamp: AHORA_S, details: { mod_categories: [{ name: "Uno", mods: [{ ability_id: 104 }] }] } },
};

// Hero-against-hero rows (hero, enemy, wins, matches).
export const ENFRENTAMIENTOS = [
  [1, 2, 600, 1000], [3, 2, 400, 1000], [6, 2, 550, 1000], [7, 2, 200, 299], [99, 2, 900, 1000],
  [1, 3, 500, 1000], [2, 3, 700, 1000], [6, 3, 450, 1000],
  [1, 6, 520, 1000], [2, 6, 480, 1000], [3, 6, 510, 1000],
].map(([hero_id, enemy_hero_id, wins, matches_played]) => ({ hero_id, enemy_hero_id, wins, matches_played }));

// Item statistics: a baseline and a rise of item 105 against every enemy.
export function itemStats(consulta) {
  const enemigo = consulta.get("enemy_hero_ids");
  const base = [
    { item_id: 101, wins: 500, matches: 1000 },
    { item_id: 102, wins: 500, matches: 1000 },
    { item_id: 103, wins: 500, matches: 1000 },
    { item_id: 105, wins: 500, matches: 1000 },
    { item_id: 106, wins: 500, matches: 1000 },
    { item_id: 777, wins: 500, matches: 1000 },
    { item_id: 108, wins: 0, matches: 0 },
  ];
  if (!enemigo) return base;
  const e = Number(enemigo);
  return [
    { item_id: 101, wins: 520, matches: 1000 },
    { item_id: 102, wins: 500, matches: 1000 },
    { item_id: 103, wins: 450 + e, matches: 1000 },
    { item_id: 105, wins: 600, matches: 1000 },
    { item_id: 106, wins: 90, matches: 100 },
    { item_id: 777, wins: 900, matches: 1000 },
  ];
}

// A 2 × 2 grey PNG.
const PNG = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEklEQVR4nGNoaGhgYGBgYGAAAAYwAUGZz5XeAAAAAElFTkSuQmCC", "base64");

function respuestaDe(url) {
  const p = url.pathname;
  const q = url.searchParams;
  if (p === "/v1/assets/heroes") return HEROES;
  if (p === "/v1/assets/ranks") return RANGOS;
  if (p === "/v1/assets/items/by-type/upgrade") return ITEMS;
  if (p === "/v1/analytics/hero-counter-stats") return ENFRENTAMIENTOS;
  if (p === "/v1/analytics/item-stats") return itemStats(q);
  if (p === "/v1/players/steam") {
    const ids = (q.get("account_ids") ?? "").split(",").map(Number);
    return NOMBRES.filter((n) => ids.includes(n.account_id));
  }
  if (p === "/v1/players/hero-stats") return Number(q.get("account_ids")) === CUENTA ? POR_HEROE : [];
  let m = /^\/v1\/players\/(\d+)\/rank$/.exec(p);
  if (m) return Number(m[1]) === CUENTA ? { badge: 74 } : { badge: 0 };
  m = /^\/v1\/players\/(\d+)\/match-history$/.exec(p);
  if (m) return Number(m[1]) === CUENTA ? HISTORIAL : [];
  m = /^\/v1\/matches\/(\d+)\/metadata$/.exec(p);
  if (m) return Number(m[1]) === 9000 ? PARTIDA : { match_info: { players: [] } };
  m = /^\/v1\/analytics\/hero-build-stats\/(\d+)$/.exec(p);
  if (m) return Number(m[1]) === 2 ? BUILDS_STATS : [];
  if (p === "/v1/builds") {
    const b = BUILDS[q.get("build_id")];
    return b ? [{ hero_build: b }] : [];
  }
  return undefined;
}

export async function abrirDobleDeadlock() {
  const pedidos = [];
  const puestos = new Map();
  const servidor = createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    const cors = { "Access-Control-Allow-Origin": "*", "Access-Control-Allow-Headers": "*", "Cache-Control": "no-store" };
    if (req.method === "OPTIONS") return res.writeHead(204, cors).end();
    pedidos.push({ metodo: req.method, ruta: url.pathname, consulta: url.search });
    const puesto = puestos.get(url.pathname);
    // Images (rank badges, icons, avatars): one small PNG for all.
    if (!puesto && (/^\/v1\/assets\/ranks\/\d+\/\d+\/image$/.test(url.pathname) || url.pathname.startsWith("/img/"))) {
      return res.writeHead(200, { ...cors, "Content-Type": "image/png" }).end(PNG);
    }
    const contestar = () => {
      if (puesto) {
        const cuerpo = typeof puesto.cuerpo === "string" ? puesto.cuerpo : JSON.stringify(puesto.cuerpo ?? null);
        return res.writeHead(puesto.status ?? 200, { ...cors, "Content-Type": "application/json" }).end(cuerpo);
      }
      if (req.method !== "GET") return res.writeHead(405, cors).end();
      const v = respuestaDe(url);
      if (v === undefined) return res.writeHead(404, { ...cors, "Content-Type": "application/json" }).end('{"error":"no existe"}');
      res.writeHead(200, { ...cors, "Content-Type": "application/json" }).end(JSON.stringify(v));
    };
    if (puesto?.demoraMs) setTimeout(contestar, puesto.demoraMs);
    else contestar();
  });
  const conexiones = new Set();
  servidor.on("connection", (s) => {
    conexiones.add(s);
    s.on("close", () => conexiones.delete(s));
  });
  await new Promise((ok) => servidor.listen(0, "127.0.0.1", ok));
  const direccion = `http://127.0.0.1:${servidor.address().port}`;
  return {
    direccion,
    pedidos,
    // Replaces the answer of one path until `quitar` (or `limpiar`).
    poner: (ruta, respuesta) => puestos.set(ruta, respuesta),
    quitar: (ruta) => puestos.delete(ruta),
    limpiar: () => {
      puestos.clear();
      pedidos.length = 0;
    },
    cerrar: () =>
      new Promise((ok) => {
        for (const s of conexiones) s.destroy();
        servidor.close(() => ok());
      }),
  };
}

// Run on its own (the captures of the real program): listens on loopback and
// prints its address, until it is ended.
if (import.meta.url === new URL(`file://${process.argv[1]}`).href) {
  const doble = await abrirDobleDeadlock();
  console.log(`doble de Deadlock listo en ${doble.direccion}`);
  process.on("SIGTERM", () => doble.cerrar().then(() => process.exit(0)));
}
