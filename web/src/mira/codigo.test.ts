import { describe, expect, it } from "vitest";
import { CODIGO_INVALIDO, MIRA_INVALIDA, aBytes, codificar, conSuma, decodificar, dibujo, type Mira } from "./codigo";

// Codes built from chosen bytes (the comment of each row); the expected
// fields are read off those bytes by hand.
const CS2 = "CSDOtBhdfpxj53WWNZbQuVtEwz3jSwTmaPbKsbtxiYHMqF"; // h 1080, style 4, dot, rgba 50/250/84/200, outline 0/0/0/255 mode 1, thick 2, gap −3, len 5
const CS2_ALTURA_100 = "CSNiTZknZNwU6uWwkavuo4j9CV9jtNFKEf4uDjLeywa75P";
const CS2_ALTURA_0 = "CSbLbWZhrBCePhiUefUedW6kswtiLhfF3Wwz6CTaRVdaiA";
const CS2_VERSION_2 = "CSZ3ECV8Jjo4RNdM4B7zpCqR68GwnBnWJQ38fwBYKvcpdP";
const LEGADO_1 = "CSGO-jwt2o-5oW4t-bYDS2-4VwQu-LH5RG"; // gap −1.0, red bytes but colour index 1, outline 1, thick 1.0, dot, alpha on, len 3.5
const LEGADO_3 = "CSGO-2fj8e-4wLLr-XHGmW-UMRZp-njGZG"; // style 1, T style, outline on, rgba 10/20/30/128, gap 1, len 4, thick 2
const LEGADO_4 = "CSGO-TrYtK-ao6Fi-WVoAD-N8sor-PhviB"; // style 4, dot, rgb 0/255/255, gap 2, len 6, thick 1, h 1080, outline mode 1
const LEGADO_2 = "CSGO-46teC-j5rO3-rUBbm-X2KVY-9RwLA";

const mira = (codigo: string): Mira => {
  const r = decodificar(codigo);
  if (!r.ok) throw new Error(`${codigo}: ${r.error}`);
  return r.mira;
};

describe("decodificar", () => {
  it.each<[string, string, Partial<Mira>]>([
    [
      "CS2",
      CS2,
      {
        disposicion: "cs2",
        alturaPantalla: 1080,
        estilo: 4,
        sigueRetroceso: false,
        punto: true,
        estiloT: false,
        color: { rojo: 50, verde: 250, azul: 84, alfa: 200 },
        contorno: { rojo: 0, verde: 0, azul: 0, alfa: 255 },
        modoContorno: 1,
        grosor: 2,
        separacion: -3,
        largo: 5,
        limiteDispersion: 1,
        distanciaDivision: 3,
        alfaDivisionInterna: 0.5,
        alfaDivisionExterna: 0.7,
        proporcionDivision: 1,
        puntoMiraConColor: true,
        escalaPuntoMira: 1,
      },
    ],
    ["CS2 con altura 100 sube a 240", CS2_ALTURA_100, { alturaPantalla: 240, grosor: 1, modoContorno: 0, largo: 3 }],
    [
      "legado 1",
      LEGADO_1,
      {
        disposicion: 1,
        separacion: -1,
        grosorContorno: 1,
        color: { rojo: 255, verde: 0, azul: 0, alfa: 200 },
        distanciaDivision: 2,
        sigueRetroceso: true,
        separacionFija: 0.5,
        indiceColor: 1,
        contornoActivo: true,
        alfaDivisionInterna: 0.5,
        alfaDivisionExterna: 0.3,
        proporcionDivision: 0.4,
        grosor: 1,
        punto: true,
        separacionDesplegada: false,
        alfaActivo: true,
        estiloT: false,
        estilo: 2,
        largo: 3.5,
      },
    ],
    [
      "legado 3",
      LEGADO_3,
      { disposicion: 3, estilo: 1, estiloT: true, punto: false, contornoActivo: true, color: { rojo: 10, verde: 20, azul: 30, alfa: 128 }, separacion: 1, largo: 4, grosor: 2, alfaDivisionExterna: 0.3 },
    ],
    [
      "legado 4",
      LEGADO_4,
      { disposicion: 4, estilo: 4, punto: true, color: { rojo: 0, verde: 255, azul: 255, alfa: 255 }, separacion: 2, largo: 6, grosor: 1, alturaPantalla: 1080, modoContorno: 1, proporcionDivision: 0 },
    ],
  ])("%s", (_, codigo, esperado) => {
    expect(mira(codigo)).toMatchObject(esperado);
  });

  it("un código CSGO se lee igual con o sin guiones, y con blancos alrededor", () => {
    const sin = LEGADO_1.replaceAll("-", "");
    const algunos = "CSGOjwt2o-5oW4tbYDS2-4VwQuLH5RG";
    expect(mira(sin)).toEqual(mira(LEGADO_1));
    expect(mira(algunos)).toEqual(mira(LEGADO_1));
    expect(mira(`  ${LEGADO_1}\n`)).toEqual(mira(LEGADO_1));
  });

  it.each<[string, string, string]>([
    ["vacío", "", CODIGO_INVALIDO],
    ["texto cualquiera", "hola", CODIGO_INVALIDO],
    ["CS2 con 43 caracteres", CS2.slice(0, -1), CODIGO_INVALIDO],
    ["CS2 con 45 caracteres", `${CS2}A`, CODIGO_INVALIDO],
    ["un grupo de 4", "CSGO-jwt2-5oW4t-bYDS2-4VwQu-LH5RGx", CODIGO_INVALIDO],
    ["guion doble", "CSGO--jwt2o-5oW4t-bYDS2-4VwQu-LH5RG", CODIGO_INVALIDO],
    ["en minúsculas", LEGADO_1.toLowerCase(), CODIGO_INVALIDO],
    ["I mayúscula, fuera del alfabeto", "CSGO-Iwt2o-5oW4t-bYDS2-4VwQu-LH5RG", CODIGO_INVALIDO],
    ["cero fuera del alfabeto", "CSGO-0wt2o-5oW4t-bYDS2-4VwQu-LH5RG", CODIGO_INVALIDO],
    ["un Valorant", "0;P;c;5;h;0;f;0", CODIGO_INVALIDO],
    ["suma de control mal", "CSGO-kwt2o-5oW4t-bYDS2-4VwQu-LH5RG", MIRA_INVALIDA],
    ["versión 2 del formato viejo", LEGADO_2, MIRA_INVALIDA],
    ["CS2 con versión 2", CS2_VERSION_2, MIRA_INVALIDA],
    ["CS2 con altura de pantalla 0", CS2_ALTURA_0, MIRA_INVALIDA],
    ["CS2 que no entra en 32 bytes", `CS${"9".repeat(44)}`, MIRA_INVALIDA],
    ["CSGO que no entra en 18 bytes", `CSGO${"9".repeat(25)}`, MIRA_INVALIDA],
  ])("rechaza: %s", (_, codigo, error) => {
    expect(decodificar(codigo)).toEqual({ ok: false, error });
  });

  it("codificar y aBytes son inversos para cualquier largo de código", () => {
    const bytes = conSuma(Uint8Array.from({ length: 18 }, (_, i) => (i * 37 + 11) & 255));
    const c = codificar(bytes);
    expect(aBytes(c.replace(/^CSGO|-/g, ""), 18)).toEqual(bytes);
  });
});

describe("dibujo", () => {
  it("CS2: brazos, punto, contorno con su color y opacidad del alfa", () => {
    expect(dibujo(mira(CS2))).toEqual({
      relleno: "rgb(50, 250, 84)",
      trazo: "rgba(0, 0, 0, 1)",
      anchoTrazo: 2,
      opacidad: 200 / 255,
      rectangulos: [
        { x: -5, y: -1, ancho: 5, alto: 2 },
        { x: 0, y: -1, ancho: 5, alto: 2 },
        { x: -1, y: 0, ancho: 2, alto: 5 },
        { x: -1, y: -5, ancho: 2, alto: 5 },
        { x: -1, y: -1, ancho: 2, alto: 2 },
      ],
    });
  });

  it("legado 1 con índice de color 1 pinta #00ff00 aunque los bytes digan rojo, a escala 2", () => {
    expect(dibujo(mira(LEGADO_1))).toEqual({
      relleno: "#00ff00",
      trazo: "#000000",
      anchoTrazo: 2,
      opacidad: 200 / 255,
      rectangulos: [
        { x: -13, y: -1, ancho: 7, alto: 2 },
        { x: 6, y: -1, ancho: 7, alto: 2 },
        { x: -1, y: 6, ancho: 2, alto: 7 },
        { x: -1, y: -13, ancho: 2, alto: 7 },
        { x: -1, y: -1, ancho: 2, alto: 2 },
      ],
    });
  });

  it("legado 1 sin alfa activo es opaco; con índice 5 o más usa los bytes de color", () => {
    const m = { ...mira(LEGADO_1), alfaActivo: false, indiceColor: 5 };
    const d = dibujo(m);
    expect(d.opacidad).toBe(1);
    expect(d.relleno).toBe("rgb(255, 0, 0)");
  });

  it("estilo T no dibuja el brazo de arriba; sin punto no hay punto", () => {
    const d = dibujo(mira(LEGADO_3));
    expect(d.rectangulos).toEqual([
      { x: -5, y: -1, ancho: 4, alto: 2 },
      { x: 1, y: -1, ancho: 4, alto: 2 },
      { x: -1, y: 1, ancho: 2, alto: 4 },
    ]);
    expect(d.anchoTrazo).toBe(2);
    expect(d.opacidad).toBe(128 / 255);
  });

  it("el grosor nunca baja de 1 ni el largo de 0, y sin contorno el trazo es 0", () => {
    const m = { ...mira(LEGADO_4), grosor: 0, largo: -3, modoContorno: 0, separacion: -7 };
    const d = dibujo(m);
    expect(d.anchoTrazo).toBe(0);
    expect(d.rectangulos[0]).toEqual({ x: -0, y: -0.5, ancho: 0, alto: 1 });
  });
});
