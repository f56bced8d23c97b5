// The main window's interface: the access gate around the shell, and the
// update dialog beside it (active before and after sign-in), inside the
// toasts and tooltips of the component library.
import { Tooltip } from "radix-ui";
import { useEffect } from "react";
import { DialogoActualizacion } from "./actualizacion/dialogo";
import { INSTALADOR, alEnfocar, verificador } from "./actualizacion/servicio";
import { Avisos } from "./componentes/avisos";
import { PuertaAcceso, useCuenta } from "./cuenta";
import { ITEMS_CATALOGOS } from "./paginas/catalogos/items";
import { respaldoAutomatico } from "./paginas/nube";
import { PrimerosPasos } from "./paginas/primeros/asistente";
import { NUBE } from "./paginas/nube-app";
import { revisionDeFondo } from "./paginas/revision/fondo";
import { comandos } from "./servicios/comandos";
import { dlCountersIniciar, dlSesionIniciar } from "./deadlock/real";
import { SEIS_HORAS, UNA_HORA, type TrabajoDeFondo } from "./shell/fondo";
import { Shell } from "./shell/shell";

// The pages' background work: the review of the PC and the cloud backup.
const TRABAJOS: readonly TrabajoDeFondo[] = [
  {
    nombre: "revision",
    primeraMs: 180_000,
    cadaMs: SEIS_HORAS,
    correr: () => revisionDeFondo({ revisionDatos: () => comandos.revisionDatos(), alertasAvisar: (c, t, x) => comandos.alertasAvisar(c, t, x), almacen: localStorage }),
  },
  { nombre: "nube", primeraMs: 120_000, cadaMs: UNA_HORA, correr: () => respaldoAutomatico(NUBE) },
];

// The shell with the account context's user name (null while not known).
function ShellConCuenta() {
  const { usuario } = useCuenta();
  // The Deadlock overlay feeds run while the shell is mounted.
  useEffect(() => {
    const paradas = [dlSesionIniciar(), dlCountersIniciar()];
    return () => paradas.forEach((parar) => parar());
  }, []);
  return (
    <>
      <Shell usuario={usuario ?? null} trabajos={TRABAJOS} items={ITEMS_CATALOGOS} />
      <PrimerosPasos usuario={usuario ?? null} />
    </>
  );
}

export function Marco() {
  useEffect(() => verificador.arrancar(alEnfocar), []);
  return (
    <Tooltip.Provider delayDuration={250}>
      <Avisos>
        <PuertaAcceso>
          <ShellConCuenta />
        </PuertaAcceso>
        <DialogoActualizacion verificador={verificador} instalador={INSTALADOR} />
      </Avisos>
    </Tooltip.Provider>
  );
}
