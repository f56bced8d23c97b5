# lumo-plazo: 120
# How far the game servers are: five attempts per target, ICMP to Valve's
# relays and a TCP connection to port 443 of the cloud regions (opening it
# takes one trip there and back). A failed attempt is -1.
$lista = @()

function Agregar($grupo, $lugar, $tiempos, $intentos) {
  $ok = @($tiempos | Where-Object { $_ -ge 0 })
  $ms = $null
  $jitter = $null
  if ($ok.Count -gt 0) {
    $ms = [long][math]::Round(($ok | Measure-Object -Average).Average)
  }
  if ($ok.Count -gt 1) {
    $m = $ok | Measure-Object -Minimum -Maximum
    $jitter = [long][math]::Round($m.Maximum - $m.Minimum)
  }
  $script:lista += [pscustomobject]@{ grupo = $grupo; nombre = $lugar; ms = $ms; jitter = $jitter; perdidos = $intentos - $ok.Count; intentos = $intentos }
}

$valve = [ordered]@{
  eze = 'Buenos Aires'
  scl = 'Santiago de Chile'
  gru = 'São Paulo'
  lim = 'Lima'
  iad = 'Virginia (EE. UU.)'
  atl = 'Atlanta (EE. UU.)'
}
try {
  $sdr = Invoke-RestMethod -Uri 'https://api.steampowered.com/ISteamApps/GetSDRConfig/v1/?appid=730' -TimeoutSec 10 -UseBasicParsing
  $ping = New-Object System.Net.NetworkInformation.Ping
  foreach ($codigo in $valve.Keys) {
    $pop = $sdr.pops.$codigo
    if (-not ($pop -and $pop.relays)) { continue }
    $ip = [string]@($pop.relays)[0].ipv4
    $tiempos = @()
    for ($i = 0; $i -lt 5; $i++) {
      try {
        $r = $ping.Send($ip, 1000)
        if ($r.Status -eq 'Success') {
          $tiempos += [double]$r.RoundtripTime
        } else {
          $tiempos += -1
        }
      } catch {
        $tiempos += -1
      }
    }
    Agregar 'Valve (CS2, Dota 2, Deadlock)' $valve[$codigo] $tiempos 5
  }
} catch {
}

$aws = [ordered]@{
  'sa-east-1' = 'São Paulo'
  'us-east-1' = 'Virginia (EE. UU.)'
  'us-west-2' = 'Oregón (EE. UU.)'
}
foreach ($region in $aws.Keys) {
  $ip = $null
  try {
    $ip = @([System.Net.Dns]::GetHostAddresses('dynamodb.' + $region + '.amazonaws.com') | Where-Object { $_.AddressFamily -eq 'InterNetwork' }) | Select-Object -First 1
  } catch {
    $ip = $null
  }
  $tiempos = @()
  for ($i = 0; $i -lt 5; $i++) {
    if (-not $ip) {
      $tiempos += -1
      continue
    }
    $cliente = New-Object System.Net.Sockets.TcpClient
    try {
      $reloj = [Diagnostics.Stopwatch]::StartNew()
      $tarea = $cliente.ConnectAsync($ip, 443)
      if ($tarea.Wait(1500) -and $cliente.Connected) {
        $tiempos += $reloj.Elapsed.TotalMilliseconds
      } else {
        $tiempos += -1
      }
    } catch {
      $tiempos += -1
    } finally {
      $cliente.Close()
    }
  }
  Agregar 'Riot y Epic (Valorant, LoL, Fortnite)' $aws[$region] $tiempos 5
}
ConvertTo-Json -InputObject @($lista) -Compress
