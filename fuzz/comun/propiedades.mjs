// The run of the Node fuzz targets (fuzz/doble, fuzz/mira): each fast-check
// property in turn, for its share of the time, until it fails or its time is
// up. A failure is told on stderr with its counterexample, kept in the
// findings folder when one was given, and ends the process with 1; at the
// end the number of runs is printed as libFuzzer prints it.
//   propiedades: [name, property, share of the time], the shares adding to 1.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

export async function correrPropiedades(fc, propiedades, segundos, hallazgos) {
  let ejecuciones = 0;
  const contar = (p) => p.beforeEach((antes) => { ejecuciones++; antes(); });
  const limite = Math.max(1, segundos) * 1000;
  for (const [nombre, prop, parte] of propiedades) {
    const r = await fc.check(contar(prop), { numRuns: Number.MAX_SAFE_INTEGER, interruptAfterTimeLimit: limite * parte, markInterruptAsFailure: false });
    if (r.failed) {
      const contra = fc.stringify(r.counterexample);
      console.error(`No se cumple (${nombre}): ${r.errorInstance?.message ?? r.error}\ncontraejemplo: ${contra}`);
      if (hallazgos) {
        mkdirSync(hallazgos, { recursive: true });
        writeFileSync(join(hallazgos, `${nombre}-${r.seed}.txt`), `semilla ${r.seed} camino ${r.counterexamplePath}\n${contra}\n`);
      }
      process.exit(1);
    }
  }
  console.log(`stat::number_of_executed_units: ${ejecuciones}`);
}
