// Page "Más reportados": the players most reported by the program's users,
// with filters by reason, period, minimum, state and name.
import { RefreshCw } from "lucide-react";
import { useCallback, useEffect, useMemo, useState } from "react";
import { LineaMensaje, type Mensaje } from "../componentes/controles";
import type { PropsPagina } from "../shell/paginas";
import { abrirFicha, Avatar } from "./comun";
import { alternarOrden, figurasRanking, filtrarRanking, MOTIVOS, ORDEN_INICIAL, textoMotivos, ultimoReporte, type Columna, type Estado, type Orden } from "./logica";
import { rpc } from "./servicio";
import type { Motivo } from "../superposicion/eventos";
import type { FilaRanking } from "./tipos";

const PERIODOS = [
  { id: "7", texto: "7 días", dias: 7 },
  { id: "30", texto: "30 días", dias: 30 },
  { id: "90", texto: "3 meses", dias: 90 },
  { id: "siempre", texto: "Siempre", dias: null },
] as const;
const ESTADOS: { id: Estado; texto: string }[] = [
  { id: "todos", texto: "Todos" },
  { id: "conBan", texto: "Con ban" },
  { id: "sinBan", texto: "Sin ban" },
  { id: "mios", texto: "Reportados por mí" },
];
const MINIMOS = [
  { n: 1, texto: "Cualquier cantidad" },
  { n: 2, texto: "2 reportes o más" },
  { n: 3, texto: "3 reportes o más" },
  { n: 5, texto: "5 reportes o más" },
  { n: 10, texto: "10 reportes o más" },
];
const COLOR = new Map(MOTIVOS.map((m) => [m.id as string, m.color]));

// Answers kept for later openings of the page, by (reason, period, minimum).
const memoria = new Map<string, FilaRanking[]>();

function leerFilas(v: unknown): FilaRanking[] {
  if (!Array.isArray(v)) return [];
  return v.filter((f) => typeof f === "object" && f !== null && typeof f.steam64 === "string").map((f) => ({
    steam64: f.steam64,
    nombre: typeof f.nombre === "string" ? f.nombre : null,
    avatar: typeof f.avatar === "string" ? f.avatar : null,
    bans: typeof f.bans === "number" ? f.bans : 0,
    total: typeof f.total === "number" ? f.total : 0,
    motivos: typeof f.motivos === "object" && f.motivos !== null ? f.motivos : {},
    mio: f.mio === true,
    ultimo: typeof f.ultimo === "string" ? f.ultimo : "",
  }));
}

export function Reportados(props: PropsPagina) {
  const [motivo, setMotivo] = useState<Motivo | null>(null);
  const [periodo, setPeriodo] = useState<(typeof PERIODOS)[number]["id"]>("siempre");
  const [minimo, setMinimo] = useState(1);
  const [estado, setEstado] = useState<Estado>("todos");
  const [busqueda, setBusqueda] = useState("");
  const [orden, setOrden] = useState<Orden>(ORDEN_INICIAL);
  const clave = `${motivo ?? ""}|${periodo}|${minimo}`;
  const [filas, setFilas] = useState<FilaRanking[] | null>(() => memoria.get(clave) ?? null);
  const [cargando, setCargando] = useState(false);
  const [mensaje, setMensaje] = useState<Mensaje>(null);

  const leer = useCallback(async () => {
    setCargando(true);
    setMensaje(null);
    const dias = PERIODOS.find((p) => p.id === periodo)!.dias;
    try {
      const { data, error } = await rpc("ranking_reportados", { p_motivo: motivo, p_dias: dias, p_minimo: minimo });
      if (error) throw new Error(error.message);
      const nuevas = leerFilas(data);
      memoria.set(clave, nuevas);
      setFilas(nuevas);
    } catch (e) {
      setMensaje({ texto: e instanceof Error ? e.message : String(e), error: true });
      setFilas((f) => f ?? []);
    } finally {
      setCargando(false);
    }
  }, [clave, motivo, periodo, minimo]);

  useEffect(() => {
    const guardadas = memoria.get(clave);
    if (guardadas) setFilas(guardadas);
    void leer();
  }, [clave, leer]);

  const visibles = useMemo(() => (filas ? filtrarRanking(filas, busqueda, estado, orden) : []), [filas, busqueda, estado, orden]);
  const figuras = filas ? figurasRanking(filas) : null;
  const mayor = Math.max(1, ...(filas ?? []).map((f) => f.total));
  const ir = (s: string) => abrirFicha(s, props.ir);
  const cabecera = (col: Columna, texto: string) => (
    <th aria-sort={orden.columna === col ? (orden.descendente ? "descending" : "ascending") : "none"}>
      <button type="button" className="enlace" onClick={() => setOrden(alternarOrden(orden, col))}>
        {texto}
      </button>
    </th>
  );
  const hayFiltros = busqueda.trim() !== "" || estado !== "todos" || motivo !== null || periodo !== "siempre" || minimo !== 1;

  return (
    <div className="pagina cs2-ranking">
      <div className="contadores cs2-figuras">
        {[
          ["Jugadores reportados", figuras?.jugadores],
          ["Reportes en total", figuras?.reportes],
          ["Ya tienen ban", figuras?.conBan],
          ["Reportados por vos", figuras?.mios],
        ].map(([t, n]) => (
          <div key={t as string}>
            <strong>{n === undefined ? "–" : (n as number).toLocaleString("es-AR")}</strong>
            <span>{t}</span>
          </div>
        ))}
      </div>
      <div className="barra-filtro">
        <input type="search" aria-label="Buscar por nombre o SteamID" placeholder="Buscar por nombre o SteamID" value={busqueda} onChange={(e) => setBusqueda(e.target.value)} />
        <label>
          Período
          <select className="campo-texto" value={periodo} onChange={(e) => setPeriodo(e.target.value as typeof periodo)}>
            {PERIODOS.map((p) => (
              <option key={p.id} value={p.id}>
                {p.texto}
              </option>
            ))}
          </select>
        </label>
        <label>
          Estado
          <select className="campo-texto" value={estado} onChange={(e) => setEstado(e.target.value as Estado)}>
            {ESTADOS.map((s) => (
              <option key={s.id} value={s.id}>
                {s.texto}
              </option>
            ))}
          </select>
        </label>
        <label>
          Mínimo de reportes
          <select className="campo-texto" value={minimo} onChange={(e) => setMinimo(Number(e.target.value))}>
            {MINIMOS.map((m) => (
              <option key={m.n} value={m.n}>
                {m.texto}
              </option>
            ))}
          </select>
        </label>
        <button type="button" className="boton-guia" aria-label="Actualizar" onClick={() => void leer()} disabled={cargando}>
          <RefreshCw size={15} className={cargando ? "gira" : ""} />
        </button>
      </div>
      <div className="cs2-chips" role="radiogroup" aria-label="Motivo">
        <button type="button" role="radio" aria-checked={motivo === null} className={`chip${motivo === null ? " activo" : ""}`} onClick={() => setMotivo(null)}>
          Todos los motivos
        </button>
        {MOTIVOS.map((m) => (
          <button key={m.id} type="button" role="radio" aria-checked={motivo === m.id} className={`chip${motivo === m.id ? " activo" : ""}`} style={{ borderColor: m.color, color: m.color }} onClick={() => setMotivo(m.id)}>
            {m.etiqueta}
          </button>
        ))}
      </div>
      <LineaMensaje mensaje={mensaje} />
      {filas !== null && visibles.length === 0 ? (
        <div className="cs2-vacio">
          {hayFiltros || filas.length > 0 ? (
            <>
              <h3>Nadie coincide con los filtros</h3>
              <p>Probá con otro período, otro motivo o sacá la búsqueda.</p>
            </>
          ) : (
            <>
              <h3>Todavía no hay reportes</h3>
              <p>Cuando alguien reporte a un jugador desde Buscar jugador, aparece acá.</p>
            </>
          )}
        </div>
      ) : (
        <table className="cs2-tabla">
          <thead>
            <tr>
              <th>#</th>
              {cabecera("jugador", "Jugador")}
              <th>Motivos</th>
              {cabecera("reportes", "Reportes")}
              {cabecera("ultimo", "Último")}
              <th />
            </tr>
          </thead>
          <tbody>
            {filas === null
              ? Array.from({ length: 6 }, (_, i) => (
                  <tr key={i} className="cs2-esqueleto" aria-hidden="true">
                    <td colSpan={6} />
                  </tr>
                ))
              : visibles.map((f) => {
                  const nombre = f.nombre ?? "Sin ver todavía";
                  return (
                    <tr key={f.steam64} className={f.posicion <= 3 ? `cs2-podio cs2-podio-${f.posicion}` : ""} onClick={() => ir(f.steam64)}>
                      <td>{f.posicion}</td>
                      <td>
                        <span className="cs2-fila-jugador">
                          <Avatar url={f.avatar} nombre={f.nombre ?? "?"} />
                          <span className="cs2-texto">
                            <strong>{nombre}</strong>
                            <span className="bajada">
                              {f.steam64}
                              {f.bans > 0 && <span className="chip mal">{f.bans === 1 ? "Ban" : `${f.bans} bans`}</span>}
                              {f.mio && <span className="chip">Tu reporte</span>}
                            </span>
                          </span>
                        </span>
                      </td>
                      <td>
                        <span className="cs2-barra-motivos" style={{ width: `${(100 * f.total) / mayor}%` }}>
                          {Object.entries(f.motivos).map(([m, n]) => (
                            <span key={m} style={{ flexGrow: n ?? 0, background: COLOR.get(m) }} />
                          ))}
                        </span>
                        <span className="bajada">{textoMotivos(f.motivos)}</span>
                      </td>
                      <td>{f.total}</td>
                      <td>{ultimoReporte(f.ultimo, Date.now())}</td>
                      <td>
                        <button
                          type="button"
                          className="boton"
                          aria-label={`Ver la ficha de ${f.nombre ?? f.steam64}`}
                          onClick={(e) => {
                            e.stopPropagation();
                            ir(f.steam64);
                          }}
                        >
                          Ver su ficha
                        </button>
                      </td>
                    </tr>
                  );
                })}
          </tbody>
        </table>
      )}
      <p className="cs2-nota">{(filas === null ? "Cargando…" : `${visibles.length} de ${filas.length} jugadores`) + " · Los nombres se actualizan cuando alguien abre la ficha. Nunca se muestra quién reportó."}</p>
    </div>
  );
}
