// The overlay window's page: everything it draws comes from events; it
// invokes no command. Nothing is drawn before the first "superposicion"
// event. The timers (the alert's 15 s, the card's 180 ms) run on `reloj`.
import { useEffect, useRef, useState } from "react";
import { emitir, escuchar } from "../confianza/puente";
import {
  EVENTO_ALERTA,
  EVENTO_COUNTERS,
  EVENTO_DEADLOCK,
  EVENTO_MOUSE,
  EVENTO_PARTIDA,
  EVENTO_PEDIR_PARTIDA,
  EVENTO_SUPERPOSICION,
  EVENTO_TAB,
  leerAlerta,
  leerCounters,
  leerEventoSuperposicion,
  leerPartida,
  leerSesionDeadlock,
  type DlCounters,
  type DlSesion,
  type EventoSuperposicion,
  type Partida,
  type Sospechoso,
} from "./eventos";
import { Alerta, PanelesEquipos } from "./equipos";
import { PanelCounters, PanelDatos, PanelSesion } from "./paneles";
import { num0 } from "./widgets";

export const ALERTA_MS = 15_000;
export const TARJETA_MS = 180;

export interface Reloj {
  poner: (f: () => void, ms: number) => unknown;
  quitar: (t: unknown) => void;
}

export const RELOJ_VENTANA: Reloj = {
  poner: (f, ms) => window.setTimeout(f, ms),
  quitar: (t) => window.clearTimeout(t as number),
};

// The SteamID64 of the card under the point (CSS pixels), or null.
function tarjetaEn(x: number, y: number): string | null {
  for (const el of document.querySelectorAll<HTMLElement>("[data-steam64]")) {
    const r = el.getBoundingClientRect();
    if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return el.dataset.steam64 ?? null;
  }
  return null;
}

export function VentanaSuperposicion(props: { reloj?: Reloj }) {
  const reloj = props.reloj ?? RELOJ_VENTANA;
  const [ultimo, setUltimo] = useState<EventoSuperposicion | null>(null);
  const [partida, setPartida] = useState<Partida | null>(null);
  const [tab, setTab] = useState(false);
  const [sesion, setSesion] = useState<DlSesion | null>(null);
  const [counters, setCounters] = useState<DlCounters | null>(null);
  const [alerta, setAlerta] = useState<Sospechoso[]>([]);
  const [abierta, setAbierta] = useState<string | null>(null);
  const temporizadores = useRef<{ alerta?: unknown; tarjeta?: unknown; bajoCursor: string | null }>({ bajoCursor: null });

  useEffect(() => {
    document.documentElement.classList.add("ventana-superposicion");
    document.documentElement.style.background = "transparent";
    document.body.style.background = "transparent";
    const t = temporizadores.current;
    let vigente = true;
    const quitar: (() => void)[] = [];

    const alAlerta = (p: unknown) => {
      const lista = leerAlerta(p);
      setAlerta(lista);
      if (t.alerta !== undefined) reloj.quitar(t.alerta);
      t.alerta = reloj.poner(() => {
        t.alerta = undefined;
        setAlerta([]);
      }, ALERTA_MS);
    };

    const alMouse = (p: unknown) => {
      const o = p as { x?: unknown; y?: unknown } | null;
      if (!o || typeof o.x !== "number" || typeof o.y !== "number") return;
      const escala = window.devicePixelRatio || 1;
      const id = tarjetaEn(o.x / escala, o.y / escala);
      if (id === t.bajoCursor) return;
      t.bajoCursor = id;
      if (t.tarjeta !== undefined) reloj.quitar(t.tarjeta);
      t.tarjeta = reloj.poner(() => {
        t.tarjeta = undefined;
        setAbierta(id);
      }, TARJETA_MS);
    };

    const suscripciones: [string, (p: unknown) => void][] = [
      [EVENTO_SUPERPOSICION, (p) => {
        const e = leerEventoSuperposicion(p);
        if (e) setUltimo(e);
      }],
      [EVENTO_TAB, (p) => setTab(p === true)],
      [EVENTO_MOUSE, alMouse],
      [EVENTO_PARTIDA, (p) => setPartida(leerPartida(p))],
      [EVENTO_ALERTA, alAlerta],
      [EVENTO_DEADLOCK, (p) => setSesion(leerSesionDeadlock(p))],
      [EVENTO_COUNTERS, (p) => setCounters(leerCounters(p))],
    ];
    void Promise.all(suscripciones.map(([nombre, f]) => escuchar(nombre, f))).then((fs) => {
      if (!vigente) {
        for (const f of fs) f();
        return;
      }
      quitar.push(...fs);
      emitir("main", EVENTO_PEDIR_PARTIDA).catch(() => {});
    });
    return () => {
      vigente = false;
      for (const f of quitar) f();
      if (t.alerta !== undefined) reloj.quitar(t.alerta);
      if (t.tarjeta !== undefined) reloj.quitar(t.tarjeta);
    };
  }, [reloj]);

  if (!ultimo) return null;
  const j = ultimo.juego;
  const escala = num0(j.escala, 1);
  const conTab = j.panelTab !== false;
  return (
    <div className="sp-superficie" data-listo="">
      <PanelDatos juego={j} datos={ultimo.datos} />
      <PanelSesion juego={j} sesion={sesion} />
      {alerta.length > 0 && !tab && conTab && <Alerta lista={alerta} escala={escala} />}
      {tab && partida && conTab && <PanelesEquipos partida={partida} escala={escala} abierta={abierta} />}
      {counters && <PanelCounters juego={j} counters={counters} />}
    </div>
  );
}
