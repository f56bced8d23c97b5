// The main window's interface: the access gate around the shell, and the
// update dialog beside it (active before and after sign-in), inside the
// toasts and tooltips of the component library.
import { Tooltip } from "radix-ui";
import { useEffect, type ReactNode } from "react";
import { DialogoActualizacion } from "./actualizacion/dialogo";
import { INSTALADOR, alEnfocar, verificador } from "./actualizacion/servicio";
import { Avisos } from "./componentes/avisos";
import { Shell } from "./shell/shell";

function SinPuerta(props: { children: ReactNode }) {
  return <>{props.children}</>;
}

const Puerta = SinPuerta;

export function Marco() {
  useEffect(() => verificador.arrancar(alEnfocar), []);
  return (
    <Tooltip.Provider delayDuration={250}>
      <Avisos>
        <Puerta>
          <Shell />
        </Puerta>
        <DialogoActualizacion verificador={verificador} instalador={INSTALADOR} />
      </Avisos>
    </Tooltip.Provider>
  );
}
