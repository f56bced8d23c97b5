// The access gate: what the main window shows, from the account context.
import type { ReactNode } from "react";
import { PantallaAcceso } from "./acceso";
import { ProveedorCuenta, useCuenta } from "./contexto";
import { ElegirUsuario } from "./elegir-usuario";
import { MarcoAcceso } from "./marco-acceso";
import "./cuenta.css";

function Puerta({ children }: { children: ReactNode }) {
  const { cargando, sesion, usuario, pausaEntrada } = useCuenta();
  if (cargando) {
    return (
      <MarcoAcceso>
        <div className="acceso-cargando" role="status" aria-label="Cargando">
          <span className="acceso-rueda" aria-hidden="true" />
        </div>
      </MarcoAcceso>
    );
  }
  if (!sesion || pausaEntrada) {
    return (
      <MarcoAcceso>
        <PantallaAcceso />
      </MarcoAcceso>
    );
  }
  if (usuario === null) {
    return (
      <MarcoAcceso>
        <ElegirUsuario />
      </MarcoAcceso>
    );
  }
  return <>{children}</>;
}

// `children` (the shell) is shown once signed in with a name, or while the
// name is not yet known (the chooser only for a confirmed missing name).
export function PuertaAcceso({ children }: { children: ReactNode }) {
  return (
    <ProveedorCuenta>
      <Puerta>{children}</Puerta>
    </ProveedorCuenta>
  );
}
