# Sets one network tweak to its optimised value ($arg.optimizado true) or back
# to the Windows default: nine registry values of the network stack and five
# advanced properties of the physical adapters (restarted afterwards).
# Placed after comun.ps1 (the keys, $placas, InterfacesConDireccion,
# SubclavesNetbt).
$id = [string]$arg.id
$opt = [bool]$arg.optimizado
$reiniciar = $true
$aviso = $null

$claseRed = 'HKLM:\SYSTEM\CurrentControlSet\Control\Class\{4d36e972-e325-11ce-bfc1-08002be10318}'

# Creating an existing key with -Force would empty it, so only a missing key
# is created. Values above 2147483647 keep their 32 bits ([int] is signed).
function PonerDWord([string]$clave, [string]$nombre, [long]$valor) {
  if (-not (Test-Path -LiteralPath $clave)) { New-Item -Path $clave -Force | Out-Null }
  if ($valor -gt 2147483647) { $valor = $valor - 4294967296 }
  New-ItemProperty -LiteralPath $clave -Name $nombre -PropertyType DWord -Value ([int]$valor) -Force | Out-Null
}
function QuitarValor([string]$clave, [string]$nombre) {
  try { Remove-ItemProperty -LiteralPath $clave -Name $nombre -ErrorAction SilentlyContinue } catch {}
}
function PonerOQuitar([string]$clave, [string]$nombre, [long]$valor) {
  if ($opt) { PonerDWord $clave $nombre $valor } else { QuitarValor $clave $nombre }
}

switch -CaseSensitive ($id) {
  'llmnr' { PonerOQuitar $dns 'EnableMulticast' 0 }
  'throttling' { PonerDWord $multimedia 'NetworkThrottlingIndex' $(if ($opt) { 4294967295 } else { 10 }) }
  'nagle' { foreach ($i in InterfacesConDireccion) { PonerOQuitar $i 'TcpNoDelay' 1 } }
  'ack' { foreach ($i in InterfacesConDireccion) { PonerOQuitar $i 'TcpAckFrequency' 1 } }
  'ndu' { PonerDWord $ndu 'Start' $(if ($opt) { 4 } else { 2 }) }
  'netbios' { foreach ($k in SubclavesNetbt) { PonerDWord $k 'NetbiosOptions' $(if ($opt) { 2 } else { 0 }) } }
  'p2p' { PonerOQuitar $entrega 'DODownloadMode' 0 }
  'qos' { PonerOQuitar $qos 'NonBestEffortLimit' 0 }
  'udp' { PonerOQuitar $afd 'FastSendDatagramThreshold' 1500 }
  default {
    if (-not ($placas.Keys -ccontains $id)) { throw 'Ajuste desconocido.' }
    $palabras = $placas[$id]
    $adaptadores = @(Get-NetAdapter -Physical -ErrorAction SilentlyContinue)
    $props = @()
    if ($adaptadores.Count -gt 0) {
      $props = @(Get-NetAdapterAdvancedProperty -Name @($adaptadores | ForEach-Object { $_.Name }) -RegistryKeyword $palabras -ErrorAction SilentlyContinue)
    }
    if ($props.Count -eq 0) { throw 'Tu placa de red no tiene este ajuste.' }
    foreach ($p in $props) {
      try {
        if ($opt) {
          Set-NetAdapterAdvancedProperty -Name $p.Name -RegistryKeyword $p.RegistryKeyword -RegistryValue '0' -NoRestart
        } else {
          Reset-NetAdapterAdvancedProperty -Name $p.Name -RegistryKeyword $p.RegistryKeyword -NoRestart
        }
      } catch {
        # Some drivers refuse the cmdlets: write the driver's configuration directly.
        $falla = $_.Exception.Message
        $adaptador = $adaptadores | Where-Object { $_.Name -eq $p.Name } | Select-Object -First 1
        $sub = Get-ChildItem -LiteralPath $claseRed -ErrorAction SilentlyContinue | Where-Object {
          [string](Get-ItemProperty -LiteralPath $_.PSPath -ErrorAction SilentlyContinue).NetCfgInstanceId -eq [string]$adaptador.InterfaceGuid
        } | Select-Object -First 1
        $valor = ''
        if ($sub) {
          if ($opt) { $valor = '0' } else {
            $valor = [string](Get-ItemProperty -LiteralPath (Join-Path $sub.PSPath ('Ndi\Params\' + $p.RegistryKeyword)) -ErrorAction SilentlyContinue).default
          }
        }
        if (-not $sub -or -not $valor) { throw "La placa $($p.Name) no aceptó el cambio: $falla" }
        New-ItemProperty -LiteralPath $sub.PSPath -Name $p.RegistryKeyword -PropertyType String -Value $valor -Force | Out-Null
      }
    }
    $nombres = @($props | ForEach-Object { $_.Name } | Select-Object -Unique)
    $arriba = @(Get-NetAdapter -Name $nombres -ErrorAction SilentlyContinue | Where-Object { $_.Status -eq 'Up' } | ForEach-Object { $_.Name })
    foreach ($n in $nombres) { Restart-NetAdapter -Name $n -Confirm:$false }
    # Wait for the adapters to come back, so what is read next is the real result.
    $limite = (Get-Date).AddSeconds(20)
    while ($arriba.Count -gt 0 -and (Get-Date) -lt $limite) {
      $listos = @(Get-NetAdapter -Name $arriba -ErrorAction SilentlyContinue | Where-Object { $_.Status -eq 'Up' })
      if ($listos.Count -ge $arriba.Count) { break }
      Start-Sleep -Milliseconds 400
    }
    if ($opt) {
      $rechazado = @(Get-NetAdapterAdvancedProperty -Name $nombres -RegistryKeyword $palabras -ErrorAction SilentlyContinue |
          Where-Object { [string](@($_.RegistryValue)[0]) -ne '0' })
      if ($rechazado.Count -gt 0) {
        $aviso = "El driver de la placa $($rechazado[0].Name) no deja cambiar '$($rechazado[0].DisplayName)': lo vuelve a poner como estaba. Actualizar el driver de la placa de red suele arreglarlo."
      }
    }
    $reiniciar = $false
  }
}
@{ reiniciar = $reiniciar; aviso = $aviso } | ConvertTo-Json -Compress
