// The window around the screens before the shell: the title bar with the
// brand mark and the window buttons, and the content centred below.
import type { ReactNode } from "react";
import { BarraAcceso } from "../shell/barra";

export function MarcoAcceso({ children }: { children: ReactNode }) {
  return (
    <div className="marco acceso-marco">
      <BarraAcceso />
      <main className="acceso-centro">{children}</main>
    </div>
  );
}
