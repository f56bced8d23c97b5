// Lenient reading of command answers typed as plain JSON: a member of
// another type reads as the default, so a page never shows invented data
// but also never breaks on a missing member.
export type Obj = Record<string, unknown>;

export function obj(v: unknown): Obj {
  return v !== null && typeof v === "object" && !Array.isArray(v) ? (v as Obj) : {};
}
export function lista(v: unknown): unknown[] {
  return Array.isArray(v) ? v : [];
}
export function texto(v: unknown, d = ""): string {
  return typeof v === "string" ? v : d;
}
export function num(v: unknown): number | null {
  return typeof v === "number" && Number.isFinite(v) ? v : null;
}
export function bool(v: unknown): boolean {
  return v === true;
}
