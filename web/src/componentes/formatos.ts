// Number and date formats of the es-AR locale shared by the pages.
const GB = 1024 ** 3;
const MB = 1024 ** 2;
const numero = new Intl.NumberFormat("es-AR", { maximumFractionDigits: 1 });

export function bytes(n: number | null | undefined): string {
  if (n === null || n === undefined || !Number.isFinite(n)) return "";
  if (n >= GB) return `${numero.format(n / GB)} GB`;
  if (n >= MB) return `${numero.format(n / MB)} MB`;
  return `${numero.format(n / 1024)} KB`;
}

// "2024-03-05" → "5/3/2024"; any other text is shown as it came.
export function fecha(ymd: string): string {
  const m = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(ymd.trim());
  if (!m) return ymd;
  return `${Number(m[3])}/${Number(m[2])}/${Number(m[1])}`;
}

const corta = new Intl.DateTimeFormat("es-AR", { dateStyle: "short", timeStyle: "short" });

export function fechaHora(ms: number): string {
  return corta.format(new Date(ms));
}
