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
import { horasSubir } from "./paginas/perfil/horas-app";
import { revisionDeFondo } from "./paginas/revision/fondo";
import { comandos } from "./servicios/comandos";
import { rastreo } from "./cs2/servicio";
import { conectarPartidaConSuperposicion } from "./cs2/vecinos";
import { conectarDeadlockConSuperposicion, dlCountersIniciar, dlSesionIniciar } from "./deadlock/real";
import { SEIS_HORAS, UNA_HORA, type TrabajoDeFondo } from "./shell/fondo";
import { Shell } from "./shell/shell";

// The pages' background work: the review of the PC, the cloud backup and
// the play-hours upload.
const TRABAJOS: readonly TrabajoDeFondo[] = [
  {
    nombre: "revision",
    primeraMs: 180_000,
    cadaMs: SEIS_HORAS,
    correr: () => revisionDeFondo({ revisionDatos: () => comandos.revisionDatos(), alertasAvisar: (c, t, x) => comandos.alertasAvisar(c, t, x), almacen: localStorage }),
  },
  { nombre: "nube", primeraMs: 120_000, cadaMs: UNA_HORA, correr: () => respaldoAutomatico(NUBE) },
  { nombre: "horas", primeraMs: 30_000, cadaMs: 300_000, correr: () => horasSubir() },
];

// The shell with the account context's user name (null while not known).
function ShellConCuenta() {
  const { usuario } = useCuenta();
  // The CS2 match loops, the Deadlock overlay feeds and the answer to the
  // overlay live as long as the shell.
  useEffect(() => {
    conectarPartidaConSuperposicion(rastreo);
    conectarDeadlockConSuperposicion();
    const paradas = [rastreo.arrancar(), dlSesionIniciar(), dlCountersIniciar()];
    return () => paradas.forEach((parar) => parar());
  }, []);
  return <Shell usuario={usuario ?? null} trabajos={TRABAJOS} items={ITEMS_CATALOGOS} encima={(ir) => <PrimerosPasos usuario={usuario ?? null} ir={ir} />} />;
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
