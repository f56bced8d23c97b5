// "Restore point first": pages that change Windows make a restore point
// before; when that fails the user decides whether to go on without one.
import type { Pregunta } from "./dialogo";

export async function puntoPrimero(
  crear: () => Promise<unknown>,
  preguntar: (p: Pregunta) => Promise<boolean>,
  textoDeFallo: (e: unknown) => string,
): Promise<boolean> {
  try {
    await crear();
    return true;
  } catch (e) {
    return preguntar({
      titulo: "No se pudo crear el punto de restauración",
      texto: `${textoDeFallo(e)} Podés seguir igual, pero si algo sale mal no vas a poder volver atrás con Restaurar sistema.`,
      aceptar: "Seguir igual",
      peligro: true,
    });
  }
}
