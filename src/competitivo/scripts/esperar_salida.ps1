# Waits for the game's process to end, at most ten minutes per run: the
# session runs it again while the game goes on, so no run outlives its
# deadline however long the game lasts. A process that is already gone (or
# cannot be opened) counts as ended.
# lumo-plazo: 660
$id = [int]$arg.pid
$termino = $true
try {
  $juego = Get-Process -Id $id -ErrorAction Stop
  $termino = $juego.WaitForExit(600000)
} catch {
  $termino = $true
}
[ordered]@{ ok = $true; termino = $termino } | ConvertTo-Json -Compress
