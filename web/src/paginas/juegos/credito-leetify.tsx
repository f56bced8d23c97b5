// The "Data Provided by Leetify" badge shown wherever Leetify's data is on
// screen; a click opens Leetify's site in the browser.
import { abrirWeb } from "../enlaces";

export const LEETIFY_SITIO = "https://leetify.com/";
export const IMAGEN_CREDITO = "/leetify/data-provided-by-leetify.png";

export function CreditoLeetify(props: { ancho?: number }) {
  const ancho = props.ancho ?? 162;
  return (
    <button type="button" className="credito-leetify" style={{ border: 0, background: "transparent", padding: 0, cursor: "pointer", alignSelf: "flex-start" }} onClick={() => void abrirWeb(LEETIFY_SITIO).catch(() => {})}>
      <img src={IMAGEN_CREDITO} alt="Data Provided by Leetify" width={270} height={115} style={{ width: ancho, height: "auto", display: "block" }} />
    </button>
  );
}
