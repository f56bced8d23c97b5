// The installed games as the gaming pages list them (`juegos_listar` with
// the hand-added paths of local storage), read leniently.
import { leerJson } from "../../almacen";
import { comandos } from "../../servicios/comandos";
import { lista, obj, texto } from "../leer";

export interface JuegoListado {
  id: string;
  nombre: string;
  proceso: string;
  exe: string;
}

export function leerJuegos(v: unknown): JuegoListado[] {
  return lista(v)
    .map((x) => {
      const j = obj(x);
      return { id: texto(j.id), nombre: texto(j.nombre), proceso: texto(j.proceso), exe: texto(j.exe) };
    })
    .filter((j) => j.id && j.proceso);
}

export function manualesGuardados(): string[] {
  const v = leerJson<unknown>("juegos-manuales", []);
  return Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : [];
}

export async function listarJuegos(): Promise<JuegoListado[]> {
  return leerJuegos(await comandos.juegos(manualesGuardados()));
}

// The stored choice under `clave` when it is still listed, else the first.
export function juegoElegido(juegos: JuegoListado[], clave: string): JuegoListado | null {
  const id = leerJson<unknown>(clave, "");
  return juegos.find((j) => j.id === id) ?? juegos[0] ?? null;
}
