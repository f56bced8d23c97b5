# Gives each listed adapter back the DNS servers it had (none: the servers
# the network hands out) and clears the DNS cache. Every address is checked
# before any adapter is touched. An adapter that cannot be changed does not
# stop the others; it is reported in `errores`.
$anteriores = @()
if ($null -ne $arg.anteriores) { $anteriores = @($arg.anteriores) }
$planes = @()
foreach ($a in $anteriores) {
  $servidores = @(@($a.servidores) | Where-Object { $null -ne $_ -and [string]$_ -ne '' } | ForEach-Object { [string]$_ })
  foreach ($ip in $servidores) {
    if ($ip -notmatch '^\d{1,3}(\.\d{1,3}){3}\z') { throw "Dirección inválida: $ip" }
  }
  $planes += , @([int]$a.indice, $servidores)
}
$errores = @()
foreach ($p in $planes) {
  $indice = $p[0]
  $servidores = @($p[1])
  try {
    if ($servidores.Count -gt 0) {
      Set-DnsClientServerAddress -InterfaceIndex $indice -ServerAddresses $servidores
    } else {
      Set-DnsClientServerAddress -InterfaceIndex $indice -ResetServerAddresses
    }
  } catch {
    $errores += "No se pudo cambiar el DNS de la placa $($indice): $($_.Exception.Message)"
  }
}
Clear-DnsClientCache
ConvertTo-Json -InputObject @{ ok = ($errores.Count -eq 0); errores = @($errores) } -Depth 3 -Compress
