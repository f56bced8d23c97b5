// The static preview of a crosshair beside its share code; a code that does
// not decode shows "Sin vista previa".
import { decodificar, dibujo } from "./codigo";

export function VistaMira(props: { codigo: string; tamano?: number }) {
  const r = decodificar(props.codigo);
  const lado = props.tamano ?? 96;
  if (!r.ok) {
    return (
      <div className="mira-sin-vista" style={{ width: lado, height: lado }}>
        Sin vista previa
      </div>
    );
  }
  const d = dibujo(r.mira);
  return (
    <svg
      className="mira-vista"
      width={lado}
      height={lado}
      viewBox="-48 -48 96 96"
      shapeRendering="crispEdges"
      role="img"
      aria-label="Vista previa de la mira"
    >
      <title>Vista previa estática aproximada</title>
      <g opacity={d.opacidad}>
        {d.anchoTrazo > 0 &&
          d.rectangulos.map((q, i) => (
            <rect key={`t${i}`} x={q.x} y={q.y} width={q.ancho} height={q.alto} fill="none" stroke={d.trazo} strokeWidth={d.anchoTrazo} />
          ))}
        {d.rectangulos.map((q, i) => (
          <rect key={`r${i}`} x={q.x} y={q.y} width={q.ancho} height={q.alto} fill={d.relleno} />
        ))}
      </g>
    </svg>
  );
}
