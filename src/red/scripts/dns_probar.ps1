# lumo-plazo: 300
# Measures how fast the DNS server in use and five public services resolve
# the same eight domains. Each server first gets an untimed pass, so that it
# has the names cached; only the second pass is timed, so a router with a
# warm cache is not favoured over the public services.
$publicos = @(
  @{ nombre = 'Cloudflare'; servidores = @('1.1.1.1', '1.0.0.1') },
  @{ nombre = 'Google'; servidores = @('8.8.8.8', '8.8.4.4') },
  @{ nombre = 'Quad9'; servidores = @('9.9.9.9', '149.112.112.112') },
  @{ nombre = 'OpenDNS'; servidores = @('208.67.222.222', '208.67.220.220') },
  @{ nombre = 'AdGuard'; servidores = @('94.140.14.14', '94.140.15.15') }
)
$dominios = @('google.com', 'youtube.com', 'steampowered.com', 'epicgames.com', 'riotgames.com', 'discord.com', 'twitch.tv', 'microsoft.com')

function Medir {
  param($ip)
  foreach ($d in $dominios) {
    try { Resolve-DnsName -Name $d -Server $ip -Type A -DnsOnly -NoHostsFile | Out-Null } catch {}
  }
  $tiempos = @()
  foreach ($d in $dominios) {
    $reloj = [Diagnostics.Stopwatch]::StartNew()
    try {
      Resolve-DnsName -Name $d -Server $ip -Type A -DnsOnly -NoHostsFile | Out-Null
      $reloj.Stop()
      $tiempos += $reloj.Elapsed.TotalMilliseconds
    } catch {
      $tiempos += -1
    }
  }
  $buenos = @($tiempos | Where-Object { $_ -ge 0 })
  $ms = $null
  if ($buenos.Count -gt 0) { $ms = [int][math]::Round(($buenos | Measure-Object -Sum).Sum / $buenos.Count) }
  return @{ ms = $ms; fallos = $dominios.Count - $buenos.Count }
}

$placas = @(PlacasConectadas)
$indices = @($placas | ForEach-Object { $_.indice })
$enUso = @()
foreach ($entrada in @(Get-DnsClientServerAddress -AddressFamily IPv4)) {
  if ($indices -notcontains [int]$entrada.InterfaceIndex) { continue }
  $direcciones = @(@($entrada.ServerAddresses) | Where-Object { $null -ne $_ -and [string]$_ -ne '' } | ForEach-Object { [string]$_ })
  if ($direcciones.Count -gt 0) {
    $enUso = $direcciones
    break
  }
}
$aMano = @($placas | ForEach-Object { $_.servidores } | Where-Object { $_ -ne '' } | Select-Object -Unique)

$resultados = @()
if ($enUso.Count -gt 0) {
  $m = Medir $enUso[0]
  $resultados += [pscustomobject]@{ nombre = 'Tu DNS actual'; servidores = @($enUso); ms = $m.ms; fallos = $m.fallos; actual = $true }
}
foreach ($p in $publicos) {
  $m = Medir $p.servidores[0]
  $resultados += [pscustomobject]@{ nombre = $p.nombre; servidores = @($p.servidores); ms = $m.ms; fallos = $m.fallos; actual = ($aMano -contains $p.servidores[0]) }
}
ConvertTo-Json -InputObject @{ resultados = @($resultados); automatico = ($aMano.Count -eq 0) } -Depth 4 -Compress
