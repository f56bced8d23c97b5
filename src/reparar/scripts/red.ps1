# Network repair: "dns" clears the DNS cache; "completo" also resets Winsock
# and TCP/IP. `pasos` lists what succeeded; `reiniciar` is true when a reset
# ran, which needs a restart of the PC. The mode is compared exactly, as the
# command compares it for its history entry.
$modo = [string]$arg.modo
if (-not ($modo -ceq 'dns' -or $modo -ceq 'completo')) { throw 'Modo desconocido.' }
Clear-DnsClientCache
$pasos = @('Caché de DNS limpia')
$reinicio = $false
if ($modo -ceq 'completo') {
  $w = Nativo 'netsh' @('winsock', 'reset')
  if ($w.codigo -eq 0) {
    $pasos += 'Winsock reiniciado'
    $reinicio = $true
  }
  $t = Nativo 'netsh' @('int', 'ip', 'reset')
  if ($t.codigo -eq 0) {
    $pasos += 'TCP/IP reiniciado'
    $reinicio = $true
  }
  Nativo 'ipconfig' @('/registerdns') | Out-Null
}
ConvertTo-Json -InputObject @{ pasos = @($pasos); reiniciar = $reinicio } -Compress
