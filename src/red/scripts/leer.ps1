# Reads whether each network tweak is optimised: "si" when every place it
# lives in is, "parcial" when some are, "no" when none is, "na" when this
# machine has no place for it (no interface, subkey or adapter property).
# Placed after comun.ps1 (the keys, $placas, InterfacesConDireccion,
# SubclavesNetbt).
function Estado([object[]]$resultados) {
  $lista = @($resultados)
  if ($lista.Count -eq 0) { return 'na' }
  $si = @($lista | Where-Object { $_ }).Count
  if ($si -eq $lista.Count) { return 'si' }
  if ($si -gt 0) { return 'parcial' }
  return 'no'
}
function Valor([string]$clave, [string]$nombre) {
  $p = Get-ItemProperty -LiteralPath $clave -Name $nombre -ErrorAction SilentlyContinue
  if ($null -eq $p) { return $null }
  return $p.$nombre
}
function Igual($valor, [long]$esperado) {
  if ($null -eq $valor) { return $false }
  try { return ([long]$valor -eq $esperado) } catch { return $false }
}

$interfaces = @(InterfacesConDireccion)
$subclaves = @(SubclavesNetbt)

$r = [ordered]@{}
$r.llmnr = Estado @(Igual (Valor $dns 'EnableMulticast') 0)
$t = Valor $multimedia 'NetworkThrottlingIndex'
$r.throttling = Estado @((Igual $t -1) -or (Igual $t 4294967295))
$r.nagle = Estado @($interfaces | ForEach-Object { Igual (Valor $_ 'TcpNoDelay') 1 })
$r.ack = Estado @($interfaces | ForEach-Object { Igual (Valor $_ 'TcpAckFrequency') 1 })
$r.ndu = Estado @(Igual (Valor $ndu 'Start') 4)
$r.netbios = Estado @($subclaves | ForEach-Object { Igual (Valor $_ 'NetbiosOptions') 2 })
$r.p2p = Estado @(Igual (Valor $entrega 'DODownloadMode') 0)
$r.qos = Estado @(Igual (Valor $qos 'NonBestEffortLimit') 0)
$u = Valor $afd 'FastSendDatagramThreshold'
$r.udp = Estado @(($null -ne $u) -and ([long]$u -ge 1500))

$adaptadores = @(Get-NetAdapter -Physical -ErrorAction SilentlyContinue)
foreach ($id in $placas.Keys) {
  $props = @()
  if ($adaptadores.Count -gt 0) {
    $props = @(Get-NetAdapterAdvancedProperty -Name @($adaptadores | ForEach-Object { $_.Name }) -RegistryKeyword $placas[$id] -ErrorAction SilentlyContinue)
  }
  $r[$id] = Estado @($props | ForEach-Object { [string](@($_.RegistryValue)[0]) -eq '0' })
}
ConvertTo-Json -InputObject ([pscustomobject]$r) -Compress
