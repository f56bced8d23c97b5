import { expect, it } from "vitest";
import { direccionAceptable } from "./servicios-externos";

it.each<[unknown, boolean]>([
  ["https://velocidad.ejemplo.com", true],
  ["https://iconos.ejemplo.com/{dominio}.ico", true],
  ["http://127.0.0.1:4321", true],
  ["http://localhost:4321", true],
  ["http://velocidad.ejemplo.com", false],
  ["http://10.0.0.1", false],
  ["ftp://ejemplo.com", false],
  ["https://a:b@ejemplo.com", false],
  ["", false],
  [undefined, false],
])("%j → %s", (d, esperado) => expect(direccionAceptable(d)).toBe(esperado));
