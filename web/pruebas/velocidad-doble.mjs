// A loopback double of the speed-test service: GET /__down?bytes=N answers
// N bytes, but at most 1 MB per response, as a service may (the page asks
// again), and POST /__up reads the body at a bounded pace (32 KiB every
// 10 ms per connection) and answers an empty 200; so an 8-second loop moves
// a bounded amount of data through the browser. Every request is counted.
import { createServer } from "node:http";

const TOPE_RESPUESTA = 1_000_000;
const PAUSA_MS = 10;
const CUERPO = Buffer.alloc(TOPE_RESPUESTA);

export async function abrirDobleVelocidad() {
  const pedidos = [];
  const servidor = createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    pedidos.push({ metodo: req.method, ruta: url.pathname, consulta: url.search });
    const cors = { "Access-Control-Allow-Origin": "*", "Access-Control-Allow-Headers": "*", "Access-Control-Allow-Methods": "GET, POST, OPTIONS", "Cache-Control": "no-store" };
    if (req.method === "OPTIONS") return res.writeHead(204, cors).end();
    if (req.method === "GET" && url.pathname === "/__down") {
      const falta = Math.max(0, Math.min(Number(url.searchParams.get("bytes")) || 0, TOPE_RESPUESTA));
      res.writeHead(200, { ...cors, "Content-Type": "application/octet-stream", "Content-Length": String(falta) });
      return res.end(CUERPO.subarray(0, falta));
    }
    if (req.method === "POST" && url.pathname === "/__up") {
      req.on("data", () => {
        req.pause();
        setTimeout(() => req.resume(), PAUSA_MS);
      });
      req.on("end", () => res.writeHead(200, cors).end());
      req.on("error", () => {});
      return;
    }
    res.writeHead(404, cors).end();
  });
  const conexiones = new Set();
  servidor.on("connection", (s) => {
    conexiones.add(s);
    s.on("close", () => conexiones.delete(s));
  });
  await new Promise((ok) => servidor.listen(0, "127.0.0.1", ok));
  const direccion = `http://127.0.0.1:${servidor.address().port}`;
  return {
    direccion,
    pedidos,
    cerrar: () =>
      new Promise((ok) => {
        for (const s of conexiones) s.destroy();
        servidor.close(() => ok());
      }),
  };
}
