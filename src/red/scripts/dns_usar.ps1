# Sets the given DNS servers on every connected adapter (none: back to the
# servers the router hands out). Every address is checked before any adapter
# is touched. An adapter that refuses the change does not stop the others:
# `anteriores` lists only the adapters that did change (with the servers
# they had written by hand before, empty meaning automatic), so that what
# changed can always be undone, and `errores` says which ones refused.
$servidores = @(@($arg.servidores) | Where-Object { $null -ne $_ -and [string]$_ -ne '' } | ForEach-Object { [string]$_ })
foreach ($ip in $servidores) { ValidarIp $ip }
$placas = @(PlacasConectadas)
if ($placas.Count -eq 0) { throw 'No se encontró la conexión a internet de la PC. Revisá que estés conectado (cable o Wi-Fi) y probá de nuevo.' }
$anteriores = @()
$errores = @()
foreach ($p in $placas) {
  try {
    if ($servidores.Count -gt 0) {
      Set-DnsClientServerAddress -InterfaceIndex $p.indice -ServerAddresses $servidores
    } else {
      Set-DnsClientServerAddress -InterfaceIndex $p.indice -ResetServerAddresses
    }
    $anteriores += [pscustomobject]@{ indice = $p.indice; servidores = @($p.servidores) }
  } catch {
    $errores += "$($p.nombre): $($_.Exception.Message)"
  }
}
if ($anteriores.Count -gt 0) { Clear-DnsClientCache }
ConvertTo-Json -InputObject @{ anteriores = @($anteriores); errores = @($errores) } -Depth 4 -Compress
