// Functions of the game profiles and the Deadlock pages: a user's FACEIT
// rank (faceit), the Premier rating from Leetify (premier) and a Steam custom
// profile name turned into a SteamID64 (steam-id). They read the outside
// services through the same checked GET as the CS2 functions; the FACEIT
// rank is stored in rangos_faceit as service_role, the only writer of that
// table. Each is served only while its service is set.
import { comoServicio, errorFuncion } from "./funciones.mjs";
import { Rechazo, esObjeto } from "./http.mjs";
import { crearPedir, esSteam64 } from "./funciones-cs2.mjs";

const HANDLE = /^[A-Za-z0-9_.-]{1,40}$/;
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const ID_FACEIT = /^[0-9a-f-]{36}$/;
const TOPE_ENTRADA = 300;

const RED = {
  steam: { host: "steamcommunity.com", ajeno: "El enlace no es de Steam.", perfil: "Pegá el enlace del perfil de Steam.", formato: "La cuenta de Steam no tiene un formato válido.", segmentos: ["id", "profiles"] },
  faceit: { host: "faceit.com", ajeno: "El enlace no es de FACEIT.", perfil: "Pegá el enlace del perfil de FACEIT.", formato: "La cuenta de FACEIT no tiene un formato válido.", segmentos: ["players"] },
};

const decodificar = (s) => {
  try {
    return decodeURIComponent(s);
  } catch {
    return s;
  }
};

// A Steam or FACEIT handle from what the user typed or pasted, read as the
// profiles page reads it: {handle} ("" when empty) or {error}.
export function leerHandle(red, texto) {
  const r = RED[red];
  if (typeof texto !== "string") return { error: r.formato };
  let t = texto.trim();
  if (!t) return { handle: "" };
  const pareceEnlace = /^(https?:\/\/)?(www\.)?[a-z0-9-]+(\.[a-z0-9-]+)+\//i.test(t);
  if (pareceEnlace || new RegExp(`^(https?://)?(www\\.)?${r.host.replace(".", "\\.")}(/|$)`, "i").test(t)) {
    let u;
    try {
      u = new URL(/^https?:\/\//i.test(t) ? t : `https://${t}`);
    } catch {
      return { error: r.ajeno };
    }
    if (u.hostname.toLowerCase().replace(/^www\./, "") !== r.host) return { error: r.ajeno };
    const partes = u.pathname.split("/").filter(Boolean);
    const i = partes.findIndex((p) => r.segmentos.includes(p.toLowerCase()));
    if (i < 0 || !partes[i + 1]) return { error: r.perfil };
    t = decodificar(partes[i + 1]);
  }
  t = t.replace(/^@/, "");
  return HANDLE.test(t) ? { handle: t } : { error: r.formato };
}

// The account key of a player's networks: "steam:<handle>" when a Steam
// handle is set, else "faceit:<handle>" (not with `soloSteam`), lower case;
// "" when none or when a handle is invalid. Also the handle itself, which
// network it is, and the handle's error.
export function cuentaDeRedes(redes, soloSteam = false) {
  const steam = redes?.steam ? leerHandle("steam", redes.steam) : null;
  if (steam?.handle) return { cuenta: `steam:${steam.handle}`.toLowerCase(), red: "steam", handle: steam.handle };
  if (steam?.error) return { cuenta: "", error: steam.error };
  if (soloSteam) return { cuenta: "" };
  const faceit = redes?.faceit ? leerHandle("faceit", redes.faceit) : null;
  if (faceit?.handle) return { cuenta: `faceit:${faceit.handle}`.toLowerCase(), red: "faceit", handle: faceit.handle };
  return { cuenta: "", error: faceit?.error };
}

// A failure while asking an outside service: its text for the answer.
class FalloServicio extends Error {}
const fallo = (t) => new FalloServicio(t);

const esEnteroEn = (v, min, max = Number.MAX_SAFE_INTEGER) => Number.isSafeInteger(v) && v >= min && v <= max;

// A rank stored this recently is answered again without asking FACEIT, and
// a Premier answer is reused this long: the pages ask on every profile they
// open or show, and the services' quotas are the backend's.
const REPOSO_FACEIT_S = 60;
const VIGENCIA_PREMIER_MS = 10 * 60 * 1000;
const TOPE_PREMIER = 1000;

export function crearFuncionesPerfiles({ pool, servicios = {}, ahora = () => Date.now() }) {
  const pedir = crearPedir(servicios);

  // `pedir` with its failures as FalloServicio texts naming the service.
  async function consultar(cual, nombre, ruta, params) {
    try {
      return await pedir(cual, ruta, params);
    } catch (e) {
      if (e instanceof Rechazo && e.estado === 503) throw fallo(`El servidor no tiene configurado el acceso a ${nombre}.`);
      if (e instanceof Rechazo) throw fallo(`No se pudo consultar ${nombre}. Reintentá en un rato.`);
      throw e;
    }
  }

  // Steam handle → SteamID64, or null when Steam knows no such custom name.
  async function steam64De(handle) {
    if (esSteam64(handle)) return handle;
    const r = await consultar("steam", "Steam", "ISteamUser/ResolveVanityURL/v1/", { vanityurl: handle });
    const resp = esObjeto(r) && esObjeto(r.response) ? r.response : null;
    if (resp?.success === 1 && esSteam64(resp.steamid)) return resp.steamid;
    if (resp?.success === 42) return null;
    throw fallo("Steam respondió algo que no se pudo leer. Reintentá en un rato.");
  }

  function usuarioPedido(cuerpo, usuario, { soloPropio, ajeno = "Solo podés consultar tu propio perfil." }) {
    if (typeof cuerpo.usuario_id !== "string" || !UUID.test(cuerpo.usuario_id)) throw errorFuncion(400, "Falta el usuario_id del perfil.");
    const preview = cuerpo.modo === "vista_previa";
    if (cuerpo.modo !== undefined && !preview) throw errorFuncion(400, "El modo pedido no existe.");
    if ((soloPropio || preview) && cuerpo.usuario_id.toLowerCase() !== String(usuario).toLowerCase()) {
      throw errorFuncion(403, ajeno);
    }
    return { id: cuerpo.usuario_id.toLowerCase(), preview };
  }

  const textoEntrada = (v, campo) => {
    if (v === undefined || v === null) return "";
    if (typeof v !== "string" || v.length > TOPE_ENTRADA) throw errorFuncion(400, `El campo ${campo} tiene que ser un texto de hasta ${TOPE_ENTRADA} letras.`);
    return v;
  };

  async function redesGuardadas(usuarioId) {
    const r = await pool.query("select redes from public.jugadores where usuario_id = $1", [usuarioId]);
    return esObjeto(r.rows[0]?.redes) ? r.rows[0].redes : {};
  }

  // The FACEIT player of an account key: {estado, mensaje, rango}.
  async function buscarFaceit(c) {
    let jugador;
    if (c.red === "steam") {
      const steam64 = await steam64De(c.handle);
      if (!steam64) return { estado: "no_encontrado", mensaje: "No encontramos ese perfil de Steam." };
      jugador = await consultar("faceit", "FACEIT", "players", { game: "cs2", game_player_id: steam64 });
      if (jugador === null) return { estado: "no_encontrado", mensaje: "No encontramos una cuenta de FACEIT con CS2 para esa cuenta de Steam." };
    } else {
      jugador = await consultar("faceit", "FACEIT", "players", { nickname: c.handle });
      if (jugador === null) return { estado: "no_encontrado", mensaje: "No encontramos ese usuario de FACEIT." };
    }
    const ilegible = fallo("FACEIT respondió algo que no se pudo leer. Reintentá en un rato.");
    if (!esObjeto(jugador) || typeof jugador.player_id !== "string" || !ID_FACEIT.test(jugador.player_id)) throw ilegible;
    const nickname = typeof jugador.nickname === "string" ? jugador.nickname.trim() : "";
    if (!nickname || nickname.length > 64) throw ilegible;
    if (jugador.games !== undefined && jugador.games !== null && !esObjeto(jugador.games)) throw ilegible;
    const cs2 = jugador.games?.cs2;
    if (cs2 === undefined || cs2 === null) return { estado: "sin_cs2", mensaje: "Esa cuenta de FACEIT todavía no tiene CS2." };
    if (!esObjeto(cs2) || !esEnteroEn(cs2.skill_level, 1, 10) || !esEnteroEn(cs2.faceit_elo, 0)) throw ilegible;
    return { estado: "ok", rango: { nickname, cuenta: c.cuenta, nivel: cs2.skill_level, elo: cs2.faceit_elo } };
  }

  // Stores what an answer says of the user's rank: the rank when found,
  // nothing when the account has none. True when it was stored.
  async function guardarRango(usuarioId, estado, rango) {
    try {
      await comoServicio(pool, (c) =>
        estado === "ok"
          ? c.query(
              `insert into public.rangos_faceit (usuario_id, nickname, nivel, elo, cuenta, actualizado) values ($1, $2, $3, $4, $5, now())
               on conflict (usuario_id) do update set nickname = excluded.nickname, nivel = excluded.nivel, elo = excluded.elo,
                 cuenta = excluded.cuenta, actualizado = excluded.actualizado`,
              [usuarioId, rango.nickname, rango.nivel, rango.elo, rango.cuenta],
            )
          : c.query("delete from public.rangos_faceit where usuario_id = $1", [usuarioId]),
      );
      return true;
    } catch (e) {
      console.error(`[backend local] no se pudo guardar el rango de FACEIT: ${e.message}`);
      return false;
    }
  }

  // The stored rank of the user when it belongs to `cuenta` (null otherwise),
  // and whether it was stored a moment ago.
  async function rangoGuardado(usuarioId, cuenta) {
    const r = await pool.query(
      "select nickname, cuenta, nivel, elo, actualizado > now() - make_interval(secs => $2) as reciente from public.rangos_faceit where usuario_id = $1",
      [usuarioId, REPOSO_FACEIT_S],
    );
    const f = r.rows[0];
    return f && f.cuenta === cuenta ? { rango: { nickname: f.nickname, cuenta: f.cuenta, nivel: f.nivel, elo: f.elo }, reciente: f.reciente } : { rango: null, reciente: false };
  }

  async function faceit(cuerpo, { usuario }) {
    // Opening anyone's CS2 profile refreshes that player's rank, so any
    // signed-in user may ask for another user: the account comes from that
    // user's saved networks and what is stored only from FACEIT's checked
    // answer, so the caller chooses nothing that is written. The preview,
    // which takes the networks from the body, is the caller's own only.
    const u = usuarioPedido(cuerpo, usuario, { soloPropio: false });
    let redes;
    if (u.preview) {
      if (!esObjeto(cuerpo.redes)) throw errorFuncion(400, "Mandá las redes del perfil a consultar.");
      redes = { steam: textoEntrada(cuerpo.redes.steam, "redes.steam"), faceit: textoEntrada(cuerpo.redes.faceit, "redes.faceit") };
    } else {
      redes = await redesGuardadas(u.id);
    }
    const c = cuentaDeRedes(redes);
    const respuesta = (r) => ({ version: 2, cuenta: c.cuenta, mensaje: "", estado: "error", rango: null, desactualizado: false, persistido: false, ...r });
    if (!u.preview && c.cuenta) {
      const guardado = await rangoGuardado(u.id, c.cuenta);
      if (guardado.reciente) return respuesta({ estado: "ok", mensaje: "Rango de FACEIT actualizado.", rango: guardado.rango, persistido: true });
    }
    let hallado;
    if (!c.cuenta) {
      hallado = { estado: "sin_cuenta", mensaje: c.error ?? "Agregá tu cuenta de Steam o tu usuario de FACEIT para consultar el rango." };
    } else {
      try {
        hallado = await buscarFaceit(c);
      } catch (e) {
        if (!(e instanceof FalloServicio)) throw e;
        // FACEIT (or Steam) failed: the stored rank of this same account, marked outdated.
        const { rango } = await rangoGuardado(u.id, c.cuenta);
        return respuesta({ estado: "error", mensaje: e.message, rango, desactualizado: rango !== null });
      }
    }
    if (u.preview) return respuesta({ mensaje: hallado.estado === "ok" ? "Rango de FACEIT encontrado." : hallado.mensaje, ...hallado });
    const persistido = await guardarRango(u.id, hallado.estado, hallado.rango);
    const mensaje = !persistido
      ? "Consultamos FACEIT pero no se pudo guardar el rango. Reintentá en un rato."
      : hallado.estado === "ok"
        ? "Rango de FACEIT actualizado."
        : hallado.mensaje;
    return respuesta({ ...hallado, mensaje, persistido });
  }

  // The Premier state of a Steam account from Leetify: {estado, mensaje, rango}.
  async function consultarPremier(c) {
    const steam64 = await steam64De(c.handle);
    if (!steam64) return { estado: "no_disponible", mensaje: "No encontramos ese perfil de Steam.", rango: null };
    const p = await consultar("leetify", "Leetify", "v3/profile", { steam64_id: steam64 });
    if (p === null) return { estado: "no_disponible", mensaje: "Leetify todavía no tiene datos de esa cuenta.", rango: null };
    const ilegible = fallo("Leetify respondió algo que no se pudo leer. Reintentá en un rato.");
    if (!esObjeto(p) || (p.ranks !== undefined && p.ranks !== null && !esObjeto(p.ranks))) throw ilegible;
    if (p.privacy_mode === "private") return { estado: "privado", mensaje: "Ese perfil de Leetify es privado: hacelo público para mostrar Premier.", rango: null };
    const rating = p.ranks?.premier;
    if (rating === undefined || rating === null || rating === 0) return { estado: "no_disponible", mensaje: "Leetify no tiene un rating Premier de esa cuenta.", rango: null };
    if (!esEnteroEn(rating, 1)) throw ilegible;
    return { estado: "ok", mensaje: "Rating Premier de Leetify.", rango: { rating, steam64, cuenta: c.cuenta, consultado: new Date(ahora()).toISOString() } };
  }

  // Account key → {hasta, respuesta}; failures are never kept.
  const premiers = new Map();

  async function premier(cuerpo, { usuario }) {
    // Nothing is written: any signed-in user may see another player's
    // rating from the Steam handle that player published.
    const u = usuarioPedido(cuerpo, usuario, { soloPropio: false });
    const redes = u.preview ? { steam: textoEntrada(cuerpo.steam, "steam") } : await redesGuardadas(u.id);
    const c = cuentaDeRedes(redes, true);
    const respuesta = (r) => ({ version: 1, cuenta: c.cuenta, rango: null, ...r });
    if (!c.cuenta) return respuesta({ estado: "sin_steam", mensaje: c.error ?? "Agregá tu cuenta de Steam para consultar Premier." });
    const previa = premiers.get(c.cuenta);
    if (previa && previa.hasta > ahora()) return respuesta(previa.respuesta);
    let r;
    try {
      r = await consultarPremier(c);
    } catch (e) {
      if (!(e instanceof FalloServicio)) throw e;
      return respuesta({ estado: "error", mensaje: e.message });
    }
    premiers.delete(c.cuenta);
    premiers.set(c.cuenta, { hasta: ahora() + VIGENCIA_PREMIER_MS, respuesta: r });
    if (premiers.size > TOPE_PREMIER) premiers.delete(premiers.keys().next().value);
    return respuesta(r);
  }

  async function steamId(cuerpo) {
    const nombre = typeof cuerpo.nombre === "string" ? cuerpo.nombre.trim() : "";
    // Checked before it goes into the request to Steam.
    if (!HANDLE.test(nombre)) throw errorFuncion(400, "Pegá el link de Steam, el SteamID64 o el código de amigo.");
    let steam64;
    try {
      steam64 = await steam64De(nombre);
    } catch (e) {
      if (e instanceof FalloServicio) throw errorFuncion(502, e.message);
      throw e;
    }
    if (!steam64) throw errorFuncion(404, "No encontramos un perfil de Steam con ese nombre.");
    return { steam64 };
  }

  // A function whose outside service is not set is not deployed: it answers
  // as the platform does for a missing function, and the pages say so.
  const hay = (cual) => typeof servicios[cual]?.url === "string" && /^https?:\/\//.test(servicios[cual].url);
  return { ...(hay("faceit") ? { faceit } : {}), ...(hay("leetify") ? { premier } : {}), ...(hay("steam") ? { "steam-id": steamId } : {}) };
}
