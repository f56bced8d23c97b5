// Small builders of the simulated Windows' state for the pages' browser
// tests: registry values and services, as the state file keeps them.
export const SERVICIOS = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\";

export function reg(estado, clave, nombre, tipo, valor) {
  estado.registro ??= {};
  estado.registro[clave] ??= {};
  estado.registro[clave][nombre] = { tipo, valor };
  return estado;
}

// Services by name: start type, delayed flag, whether it runs.
export function conServicios(estado, servicios) {
  estado.servicios ??= {};
  for (const [nombre, { start, delayed = false, corriendo = false }] of Object.entries(servicios)) {
    reg(estado, SERVICIOS + nombre, "Start", "DWord", start);
    if (delayed) reg(estado, SERVICIOS + nombre, "DelayedAutostart", "DWord", 1);
    estado.servicios[nombre] = { corriendo };
  }
  return estado;
}

// The stored value of a registry key of the state (keys compared without case).
export function valorReg(estado, clave, nombre) {
  for (const [k, v] of Object.entries(estado?.registro ?? {})) {
    if (k.toLowerCase() !== clave.toLowerCase()) continue;
    for (const [n, x] of Object.entries(v)) if (n.toLowerCase() === nombre.toLowerCase()) return x;
  }
  return null;
}
