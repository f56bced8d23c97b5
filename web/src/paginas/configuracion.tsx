export function Configuracion() {
  return <section className="pagina">Configuración</section>;
}
