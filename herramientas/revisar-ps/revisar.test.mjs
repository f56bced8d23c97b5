// The checker against texts it must refuse and texts it must accept.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { leerPermitidos, revisarTexto } from './revisar.mjs';

const AQUI = dirname(fileURLToPath(import.meta.url));
const permitidos = leerPermitidos();

// A library function and a script that calls it, as the runner joins them.
const BIBLIOTECA = '# lumo-script: ajustes/biblioteca\nfunction LeerValor($spec) {\n  Get-ItemProperty -Path $spec.ruta\n}\n';
const USA_BIBLIOTECA = '# lumo-script: ajustes/leer\n$v = LeerValor $arg\n$v | ConvertTo-Json -Compress\n';

const rechazados = [
  { nombre: 'llave sin cerrar', texto: '# lumo-script: m/a\nif ($x) {\n  Get-Date\n', falla: /falta|no se entiende/ },
  { nombre: 'paréntesis de más', texto: '# lumo-script: m/a\n$x = (1 + 2))\n', falla: /no se entiende/ },
  { nombre: 'cmdlet mal escrito', texto: '# lumo-script: m/a\nGet-ItemProperty -Path x\nGet-ItemPropety -Path x\n', falla: /"get-itempropety"/, donde: 'm/a:3' },
  { nombre: 'función de la biblioteca sin la biblioteca', texto: USA_BIBLIOTECA, falla: /"leervalor"/, donde: 'ajustes/leer:2' },
  { nombre: 'cmdlet que sólo tiene PowerShell 7', texto: '# lumo-script: m/a\nGet-Uptime\n', falla: /"get-uptime"/ },
  { nombre: 'operador ternario de PowerShell 7', texto: '# lumo-script: m/a\n$a = $b ? 1 : 2\n', falla: /no se entiende|falta/ },
  { nombre: 'operador ?? de PowerShell 7', texto: '# lumo-script: m/a\n$a = $b ?? 2\n', falla: /no se entiende|falta/ },
  { nombre: 'programa desconocido por su ruta', texto: "# lumo-script: m/a\n& 'C:\\Tools\\limpiador.exe' /x\n", falla: /"limpiador.exe"/ },
  { nombre: '"sc" a secas es Set-Content, no sc.exe', texto: '# lumo-script: m/a\nsc query\n', falla: /"sc"/ },
  // Gaps of the grammar: these forms are valid PowerShell, but the check
  // refuses them; the scripts write them on several lines (accepted below).
  { nombre: 'switch con default en una línea', texto: '# lumo-script: m/a\nswitch ($x) { 1 { "a" } default { "b" } }\n', falla: /no se entiende/ },
  { nombre: 'función de una línea que empieza con param', texto: '# lumo-script: m/a\nfunction F { param($x) $x }\nF 1\n', falla: /no se entiende/ },
  { nombre: 'llamada dentro de un bloque de script', texto: '# lumo-script: m/a\n1..3 | ForEach-Object { Escribir-Algo $_ }\n', falla: /"escribir-algo"/ },
];

const aceptados = [
  { nombre: 'la biblioteca con el script que la usa', texto: BIBLIOTECA + '\n' + USA_BIBLIOTECA },
  { nombre: 'mayúsculas y minúsculas como PowerShell', texto: '# lumo-script: m/a\nGET-DATE\nget-childitem C:\\\nfunction Hacer { 1 }\nHACER\n' },
  { nombre: 'programas de Windows, con .exe o sin él', texto: "# lumo-script: m/a\npowercfg /list\npowercfg.exe /list\nsc.exe query x\n& 'C:\\Windows\\System32\\sfc.exe' /scannow\n" },
  { nombre: '& con variable o expresión y . con variable', texto: '# lumo-script: m/a\n& $exe @argumentos\n& ($x) 1\n. $archivo\n& "$env:windir\\system32\\cosa.exe"\n' },
  { nombre: 'función con ámbito', texto: '# lumo-script: m/a\nfunction global:Uno { 1 }\nUno\n' },
  { nombre: 'switch con default en varias líneas', texto: '# lumo-script: m/a\nswitch ($x) {\n  1 { "a" }\n  default { "b" }\n}\n' },
  { nombre: 'param en varias líneas', texto: '# lumo-script: m/a\nfunction Dos {\n  param($x)\n  $x\n}\nDos 2\n' },
];

test('rechaza', async (t) => {
  for (const c of rechazados)
    await t.test(c.nombre, () => {
      const fallas = revisarTexto(c.texto, permitidos);
      assert.ok(fallas.some((f) => c.falla.test(f.mensaje)), JSON.stringify(fallas));
      if (c.donde) assert.ok(fallas.some((f) => f.donde === c.donde), JSON.stringify(fallas));
    });
});

test('acepta', async (t) => {
  for (const c of aceptados)
    await t.test(c.nombre, () => assert.deepEqual(revisarTexto(c.texto, permitidos), []));
});

test('la carpeta: vacía falla, con una falla sale con 1 y la nombra, sana sale con 0', () => {
  const carpeta = mkdtempSync(join(tmpdir(), 'revisar-ps-'));
  const correr = () => spawnSync(process.execPath, [join(AQUI, 'revisar.mjs'), carpeta], { encoding: 'utf8' });
  try {
    let r = correr();
    assert.equal(r.status, 1);
    assert.match(r.stderr, /no hay nada que revisar/);

    writeFileSync(join(carpeta, 'a.ps1'), BIBLIOTECA + '\n' + USA_BIBLIOTECA);
    writeFileSync(join(carpeta, 'a.ps1.tmp-1-0'), 'if ( {');  // a half-written temporary is not read
    assert.equal(correr().status, 0);

    writeFileSync(join(carpeta, 'b.ps1'), USA_BIBLIOTECA);
    r = correr();
    assert.equal(r.status, 1);
    assert.match(r.stdout, /b\.ps1:2:6 \[ajustes\/leer:2\] "leervalor"/);
    assert.doesNotMatch(r.stdout, /a\.ps1:/);
  } finally {
    rmSync(carpeta, { recursive: true, force: true });
  }
});

// The runner's own texts (the prologue and the libraries it joins to the
// scripts) stand alone: each must pass without anything else around it.
test('los scripts del ejecutor se aceptan solos', () => {
  const carpeta = join(AQUI, '..', '..', 'src', 'ps', 'scripts');
  const archivos = readdirSync(carpeta).filter((a) => a.endsWith('.ps1'));
  assert.ok(archivos.includes('prologo.ps1'), archivos.join(', '));
  for (const a of archivos) assert.deepEqual(revisarTexto(readFileSync(join(carpeta, a), 'utf8'), permitidos), [], a);
});
