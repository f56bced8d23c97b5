// The failure of a command call: its message (and text form) is the
// command's failure text unchanged.
export class FalloComando extends Error {
  constructor(texto: string) {
    super(texto);
    this.name = "FalloComando";
  }
  override toString(): string {
    return this.message;
  }
}

export function textoDeFallo(e: unknown): string {
  if (e instanceof Error) return e.message;
  if (typeof e === "string") return e;
  try {
    return JSON.stringify(e);
  } catch {
    return String(e);
  }
}
