// The main window's interface: the access gate around the shell, and the
// update dialog beside it (active before and after sign-in), inside the
// toasts and tooltips of the component library.
import { Tooltip } from "radix-ui";
import { useEffect } from "react";
import { DialogoActualizacion } from "./actualizacion/dialogo";
import { INSTALADOR, alEnfocar, verificador } from "./actualizacion/servicio";
import { Avisos } from "./componentes/avisos";
import { PuertaAcceso, useCuenta } from "./cuenta";
import { Shell } from "./shell/shell";

// The shell with the account context's user name (null while not known).
function ShellConCuenta() {
  const { usuario } = useCuenta();
  return <Shell usuario={usuario ?? null} />;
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
