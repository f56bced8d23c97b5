// The one client of the hosted backend: settings from the build, the session
// kept in this window's local storage under the library's own key and
// restored at start, tokens refreshed on their own, never a session taken
// from the page address; every request through the logging fetch.
import { createClient } from "@supabase/supabase-js";
import { revisarAjustesBackend, type AjustesBackend } from "./backend-ajustes";
import { fetchConRegistro } from "./registro";

declare const __LUMO_BACKEND__: AjustesBackend;

export const AJUSTES_BACKEND: AjustesBackend = __LUMO_BACKEND__;
const problema = revisarAjustesBackend(AJUSTES_BACKEND);
if (problema) throw new Error(problema);

export const backend = createClient(AJUSTES_BACKEND.url, AJUSTES_BACKEND.clave, {
  auth: { persistSession: true, autoRefreshToken: true, detectSessionInUrl: false },
  global: { fetch: fetchConRegistro },
});
