// The account flow: the access gate around the shell, the account context
// every page reads, and the account page.
export { PuertaAcceso } from "./puerta";
export { PaginaCuenta } from "./pagina-cuenta";
export { useCuenta, type Cuenta, type Usuario } from "./contexto";
