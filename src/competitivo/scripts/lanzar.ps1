# Starts the game of a session: a store link, a Microsoft Store app or an
# executable. Only the forms below are accepted; the value is never run as
# a command line.
$lanzar = $arg.juego.lanzar
if (-not $lanzar) { throw 'Juego inválido.' }
$tipo = [string]$lanzar.tipo
$valor = [string]$lanzar.valor
$argumentos = [string]$lanzar.args
if ($tipo -eq 'url') {
  $steam = '^steam://rungameid/\d+$'
  $epic = '^com\.epicgames\.launcher://apps/[\w%.:-]+\?action=launch&silent=true$'
  $uplay = '^uplay://launch/\d+/0$'
  if ($valor -notmatch $steam -and $valor -notmatch $epic -and $valor -notmatch $uplay) { throw 'Juego inválido.' }
  Start-Process -FilePath $valor
} elseif ($tipo -eq 'appx') {
  if ($valor -notmatch '^shell:AppsFolder\\[\w.-]+_\w+![\w.-]+$') { throw 'Juego inválido.' }
  Start-Process -FilePath 'explorer.exe' -ArgumentList $valor
} elseif ($tipo -eq 'exe') {
  if ($valor -notmatch '\.exe$' -or -not (Test-Path -LiteralPath $valor -PathType Leaf)) { throw 'No se encontró el juego.' }
  $carpeta = Split-Path -LiteralPath $valor -Parent
  if ($argumentos -ne '') {
    Start-Process -FilePath $valor -WorkingDirectory $carpeta -ArgumentList $argumentos
  } else {
    Start-Process -FilePath $valor -WorkingDirectory $carpeta
  }
} else {
  throw 'Juego inválido.'
}
@{ ok = $true } | ConvertTo-Json -Compress
