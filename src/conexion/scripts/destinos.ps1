# The destinations offered to the connection test: Valve's relays, the cloud
# regions of Riot and Epic, and a public resolver. Network failures only
# leave entries out.
$lista = @()
$valve = [ordered]@{
  eze = 'Buenos Aires'
  scl = 'Santiago de Chile'
  gru = 'São Paulo'
  lim = 'Lima'
  iad = 'Virginia (EE. UU.)'
  atl = 'Atlanta (EE. UU.)'
  mad = 'Madrid'
}
try {
  $sdr = Invoke-RestMethod -Uri 'https://api.steampowered.com/ISteamApps/GetSDRConfig/v1/?appid=730' -TimeoutSec 10 -UseBasicParsing
  foreach ($codigo in $valve.Keys) {
    $pop = $sdr.pops.$codigo
    if ($pop -and $pop.relays) {
      $lista += [pscustomobject]@{ grupo = 'Valve (CS2, Dota 2, Deadlock)'; nombre = $valve[$codigo]; ip = [string]@($pop.relays)[0].ipv4; puerto = $null }
    }
  }
} catch {
}
$aws = [ordered]@{
  'sa-east-1' = 'São Paulo'
  'us-east-1' = 'Virginia (EE. UU.)'
  'us-west-2' = 'Oregón (EE. UU.)'
}
foreach ($region in $aws.Keys) {
  try {
    $ip = @([System.Net.Dns]::GetHostAddresses('dynamodb.' + $region + '.amazonaws.com') | Where-Object { $_.AddressFamily -eq 'InterNetwork' }) | Select-Object -First 1
    if ($ip) {
      $lista += [pscustomobject]@{ grupo = 'Riot y Epic (Valorant, LoL, Fortnite)'; nombre = $aws[$region]; ip = $ip.IPAddressToString; puerto = 443 }
    }
  } catch {
  }
}
$lista += [pscustomobject]@{ grupo = 'Internet en general'; nombre = 'Cloudflare (1.1.1.1)'; ip = '1.1.1.1'; puerto = $null }
ConvertTo-Json -InputObject @($lista) -Compress
